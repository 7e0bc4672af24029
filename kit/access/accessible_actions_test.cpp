// SPDX-License-Identifier: GPL-3.0-or-later
// Buttons of every kind clicked through their accessible actions, the way a screen reader does
// it over AT-SPI, with the real accessibility bridge listening while the controls are built:
// a checkable control then announces itself before QML has finished it, and gets a second
// accessibility object, the one its actions arrive at. Needs an X display and the
// accessibility bus (scripts/with-services).
#include "access/control_activation.h"
#include "core/testing/qt_application.h"
#include "core/testing/visual_tree.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace korvana {
namespace {

TEST(AccessibleActions, ClickEveryKindOfButtonLikeAPointer)
{
    testing::qtApplication<QGuiApplication>();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    installControlActivation();
    // The bridge to the accessibility bus switches itself on once it has found the bus.
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }))
        << "no accessibility bus (run under scripts/with-services)";
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        Window {
            width: 300; height: 300
            property int clicks: 0
            property int toggles: 0
            property alias loaded: loader.active
            Loader {
                id: loader
                active: false
                sourceComponent: Column {
                Switch { objectName: "switch"; text: "Switch"; Accessible.name: "Metres"; onClicked: ++clicks; onToggled: ++toggles }
                CheckBox { objectName: "check"; text: "Check"; onClicked: ++clicks; onToggled: ++toggles }
                RadioButton { objectName: "radioA"; text: "A"; checked: true; onClicked: ++clicks; onToggled: ++toggles }
                RadioButton { objectName: "radioB"; text: "B"; onClicked: ++clicks; onToggled: ++toggles }
                Button { objectName: "named"; text: "Named"; Accessible.name: "Named button"; onClicked: ++clicks }
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/accessible_actions_test.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->show();
    // Built into a window that shows already, as a panel's controls are.
    window->setProperty("loaded", true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto item = [&](const char* name) {
        return testing::findVisualItem(window->contentItem(), QString::fromLatin1(name));
    };
    struct Case {
        const char* name;
        const char* action;
        bool checkedAfter;
        int clicks, toggles;  // counted over the window, after the action
    };
    const Case cases[] = {
        {"switch", "Toggle", true, 1, 1},
        {"switch", "Press", false, 2, 2},
        {"check", "Toggle", true, 3, 3},
        {"radioB", "Press", true, 4, 4},
        {"radioA", "Toggle", true, 5, 5},
        {"radioA", "Press", true, 6, 5},  // a checked radio stays checked, as under the pointer
        {"named", "Press", false, 7, 5},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item(c.name));
        ASSERT_TRUE(iface && iface->actionInterface()) << c.name;
        iface->actionInterface()->doAction(QString::fromLatin1(c.action));
        EXPECT_EQ(item(c.name)->property("checked").toBool(), c.checkedAfter) << c.name << " " << c.action;
        EXPECT_EQ(window->property("clicks").toInt(), c.clicks) << c.name << " " << c.action;
        EXPECT_EQ(window->property("toggles").toInt(), c.toggles) << c.name << " " << c.action;
    }
    EXPECT_FALSE(item("radioB")->property("checked").toBool()) << "radio A took the check back";
    QAccessible::installUpdateHandler(nullptr);
}

}  // namespace
}  // namespace korvana
