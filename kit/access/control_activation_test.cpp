// SPDX-License-Identifier: GPL-3.0-or-later
// Activating buttons without a pointer: activateButton clicks like a pointer (a checkable
// button flips first) and refuses disabled, hidden and non-button items; Enter and Return on the
// focused button go through it once per press, and leave other items' keys alone.
#include "access/control_activation.h"
#include "core/testing/qt_application.h"
#include "core/testing/visual_tree.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

namespace korvana {
namespace {

class ButtonsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::qtApplication<QGuiApplication>();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        installControlActivation();
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                width: 300; height: 200
                property int plainClicks: 0
                property int toggleClicks: 0
                property int offClicks: 0
                property int toggledSignals: 0
                property int radioToggles: 0
                Column {
                    Button { objectName: "plain"; text: "Plain"; onClicked: ++plainClicks }
                    Button { objectName: "toggle"; text: "Toggle"; checkable: true; onClicked: ++toggleClicks
                             onToggled: ++toggledSignals }
                    RadioButton { objectName: "radioA"; text: "A"; checked: true; onToggled: ++radioToggles }
                    RadioButton { objectName: "radioB"; text: "B"; onToggled: ++radioToggles }
                    Button { objectName: "off"; text: "Off"; enabled: false; onClicked: ++offClicks }
                    Button { objectName: "hidden"; text: "Hidden"; visible: false; onClicked: ++offClicks }
                    Rectangle { objectName: "notButton"; width: 10; height: 10 }
                }
            })",
                          QUrl(QStringLiteral("qrc:/control_activation_test.qml")));
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
    }

    QQuickItem* item(const char* name) const
    {
        return testing::findVisualItem(m_window->contentItem(), QString::fromLatin1(name));
    }
    int count(const char* property) const { return m_window->property(property).toInt(); }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(ButtonsFixture, ClicksLikeAPointer)
{
    EXPECT_TRUE(activateButton(item("plain")));
    EXPECT_EQ(count("plainClicks"), 1);

    EXPECT_TRUE(activateButton(item("toggle")));
    EXPECT_TRUE(item("toggle")->property("checked").toBool());
    EXPECT_TRUE(activateButton(item("toggle")));
    EXPECT_FALSE(item("toggle")->property("checked").toBool());
    EXPECT_EQ(count("toggleClicks"), 2);
    EXPECT_EQ(count("toggledSignals"), 2) << "handlers that listen to toggled() must hear it";

    // A checked button of an exclusive group stays checked; its neighbour takes the check.
    EXPECT_TRUE(activateButton(item("radioA")));
    EXPECT_TRUE(item("radioA")->property("checked").toBool());
    EXPECT_EQ(count("radioToggles"), 0);
    EXPECT_TRUE(activateButton(item("radioB")));
    EXPECT_TRUE(item("radioB")->property("checked").toBool());
    EXPECT_FALSE(item("radioA")->property("checked").toBool());
    EXPECT_EQ(count("radioToggles"), 1);

    for (const char* name : {"off", "hidden", "notButton"})
        EXPECT_FALSE(activateButton(item(name))) << name;
    EXPECT_FALSE(activateButton(nullptr));
    EXPECT_EQ(count("offClicks"), 0);
}

TEST_F(ButtonsFixture, EnterAndReturnClickTheFocusedButtonOncePerPress)
{
    QQuickItem* plain = item("plain");
    plain->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(plain->hasActiveFocus());
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int clicks;  // after the press
    };
    const Press presses[] = {
        {Qt::Key_Return, Qt::NoModifier, false, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, false, 2},
        {Qt::Key_Return, Qt::NoModifier, true, 2},        // held: one click per press
        {Qt::Key_Return, Qt::ControlModifier, false, 2},  // a chord is someone else's
        {Qt::Key_A, Qt::NoModifier, false, 2},
    };
    for (const Press& press : presses) {
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers, QString(), press.autoRepeat);
        QCoreApplication::sendEvent(plain, &event);
        EXPECT_EQ(count("plainClicks"), press.clicks) << press.key << " repeat " << press.autoRepeat;
    }

    // A button without the focus is not clicked by a key sent its way.
    QKeyEvent stray(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(item("toggle"), &stray);
    EXPECT_EQ(count("toggleClicks"), 0);
}

}  // namespace
}  // namespace korvana
