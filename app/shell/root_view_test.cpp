// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls over a real store, without a screen: state texts and their
// colours follow the store, the sliders have their ranges and steps and write the store (also
// when their value is set from outside, as a screen reader does), and
// the key router answers with the action of each shortcut key.
#include "core/testing/german_locale.h"
#include "core/testing/qt_application.h"
#include "core/testing/visual_tree.h"
#include "planner_panel/plan_panel_model.h"
#include "shell/key_router.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "shell/qml_modules.h"


namespace cinequill {
namespace {

class RootViewFixture {
public:
    RootViewFixture()
    {
        korvana::testing::qtApplication<QApplication>();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The window restores the last room plan, screen and seats included; each case starts
        // from the store's own defaults.
        korvana::KorvanaLocalDefaultsStore::shared().remove(CinequillPlanPanelModel::kDefaultsKey);
        // The seat label is in the Plan panel's units; the cases here read feet unless they choose.
        korvana::KorvanaLocalDefaultsStore::shared().setData(CinequillPlanPanelModel::kUnitsKey, "feet");
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import Cinequill.Shell
            import Cinequill.Theater
            Item {
                width: 960; height: 680
                property alias store: theaterStore
                CinequillStore { id: theaterStore }
                CinequillRootView { anchors.fill: parent; store: theaterStore }
            })",
                          QUrl(QStringLiteral("qrc:/root_view_test.qml")));
        m_root.reset(component.create());
        if (!m_root)
            ADD_FAILURE() << component.errorString().toStdString();
    }

    CinequillStore* store() const { return m_root->property("store").value<CinequillStore*>(); }
    QObject* find(const char* name) const { return m_root->findChild<QObject*>(QString::fromLatin1(name)); }
    QString text(const char* name) const { return find(name)->property("text").toString(); }
    // Colours as 8-bit RGB, the precision the screen shows.
    QRgb color(const char* name) const { return find(name)->property("color").value<QColor>().rgb(); }
    bool ok() const { return m_root != nullptr; }

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
};

const QRgb kMint = QColor::fromRgbF(0.40f, 0.83f, 0.81f).rgb();
const QRgb kOrange = QColor::fromRgbF(1.0f, 0.62f, 0.04f).rgb();
const QRgb kCyan = QColor::fromRgbF(0.39f, 0.82f, 1.0f).rgb();

TEST(RootView, StateTextsFollowTheStore)
{
    RootViewFixture view;
    ASSERT_TRUE(view.ok());
    CinequillStore* store = view.store();

    EXPECT_EQ(view.text("statusBanner"), QStringLiteral("7.1.4 Dolby Atmos · 40° THX Reference FOV"));
    EXPECT_EQ(view.text("viewingAngle"), QStringLiteral("44.4°"));
    EXPECT_EQ(view.color("viewingAngle"), kMint);
    EXPECT_EQ(view.text("contrast"), QStringLiteral("420:1 Reference"));
    EXPECT_EQ(view.color("contrast"), kCyan);
    EXPECT_EQ(view.text("screenLabel"), QStringLiteral("135\" Screen"));
    EXPECT_EQ(view.text("seatLabel"), QStringLiteral("Sit 12.0'"));

    store->calibrateReferenceThrow();
    EXPECT_EQ(view.text("seatLabel"), QStringLiteral("Sit 13.5'"));
    EXPECT_EQ(view.text("viewingAngle"), QStringLiteral("40.0°"));

    store->toggleBlackout();
    EXPECT_EQ(view.text("statusBanner"), QStringLiteral("Room Lights On · Wall Glare Active (68:1)"));
    EXPECT_EQ(view.text("contrast"), QStringLiteral("68:1 Glare Wash"));
    EXPECT_EQ(view.color("contrast"), kOrange);

    // Too close for THX: the angle turns orange. The label shows whole inches only.
    store->setSeatingDistanceFt(8.0);
    store->setScreenDiagonalInches(137.9);
    EXPECT_EQ(view.color("viewingAngle"), kOrange);
    EXPECT_EQ(view.text("screenLabel"), QStringLiteral("137\" Screen"));
}

TEST(RootView, LabelsRoundLikeTheBannerWithAPointInAnyLocale)
{
    korvana::testing::GermanLocale german;
    ASSERT_TRUE(german.ok()) << german.missing();
    RootViewFixture view;
    ASSERT_TRUE(view.ok());
    CinequillStore* store = view.store();
    struct Case { double seat; const char* label; };
    const Case cases[] = {
        {12.25, "Sit 12.2'"},  // an exact tie goes to the even digit, as in the banner
        {12.75, "Sit 12.8'"},
        {13.4723, "Sit 13.5'"},
    };
    for (const auto& c : cases) {
        store->setSeatingDistanceFt(c.seat);
        EXPECT_EQ(view.text("seatLabel"), QString::fromLatin1(c.label));
    }
    store->setSeatingDistanceFt(12.0);
    EXPECT_EQ(view.text("viewingAngle"), QStringLiteral("44.4°"));

    // In metres, as the Plan panel shows the first row: to the centimetre, with a point.
    view.find("planPanel")->property("planModel").value<QObject*>()->setProperty("metric", true);
    const Case metric[] = {{12.0, "Sit 3.66 m"}, {12.25, "Sit 3.73 m"}, {13.4723, "Sit 4.11 m"}};
    for (const auto& c : metric) {
        store->setSeatingDistanceFt(c.seat);
        EXPECT_EQ(view.text("seatLabel"), QString::fromLatin1(c.label));
    }
}

TEST(RootView, SlidersCoverTheirRangeInStepsAndWriteTheStore)
{
    RootViewFixture view;
    ASSERT_TRUE(view.ok());
    struct Case {
        const char* slider;
        double from, to, step, initial;
    };
    for (const Case& c : {Case{"screenSlider", 100, 165, 5, 135}, Case{"seatSlider", 8, 18, 0.5, 12}}) {
        QObject* slider = view.find(c.slider);
        ASSERT_NE(slider, nullptr) << c.slider;
        EXPECT_EQ(slider->property("from").toDouble(), c.from) << c.slider;
        EXPECT_EQ(slider->property("to").toDouble(), c.to) << c.slider;
        EXPECT_EQ(slider->property("stepSize").toDouble(), c.step) << c.slider;
        // The range as the accessibility interface reads it.
        EXPECT_EQ(slider->property("minimumValue").toDouble(), c.from) << c.slider;
        EXPECT_EQ(slider->property("maximumValue").toDouble(), c.to) << c.slider;
        EXPECT_EQ(slider->property("value").toDouble(), c.initial) << c.slider;
        // A drag ends between steps: the slider snaps and the store takes the snapped value.
        QMetaObject::invokeMethod(slider, "increase");
        QMetaObject::invokeMethod(slider, "moved");
    }
    EXPECT_EQ(view.store()->screenDiagonalInches(), 140.0);
    EXPECT_EQ(view.store()->seatingDistanceFt(), 12.5);
    EXPECT_EQ(view.text("screenLabel"), QStringLiteral("140\" Screen"));
    EXPECT_EQ(view.text("seatLabel"), QStringLiteral("Sit 12.5'"));
    EXPECT_EQ(view.text("statusBanner"), QStringLiteral("7.1.4 Dolby Atmos · 40° THX Reference FOV"))
        << "moving a slider leaves the banner alone";
}

TEST(RootView, SliderValueSetFromOutsideWritesTheStoreWhichItKeepsFollowing)
{
    RootViewFixture view;
    ASSERT_TRUE(view.ok());
    CinequillStore* store = view.store();
    QObject* slider = view.find("seatSlider");
    ASSERT_NE(slider, nullptr);
    const auto value = [slider] { return slider->property("value").toDouble(); };

    // A screen reader sets the value the way the accessibility interface does it.
    slider->setProperty("value", 15.0);
    EXPECT_EQ(store->seatingDistanceFt(), 15.0);
    EXPECT_EQ(view.text("seatLabel"), QStringLiteral("Sit 15.0'"));

    // The store moves on without the slider: the slider follows, and shows a value past its
    // range at the end without writing the clamped value back.
    store->calibrateReferenceThrow();
    EXPECT_EQ(value(), store->seatingDistanceFt());
    store->setSeatingDistanceFt(25.0);
    EXPECT_EQ(value(), 18.0);
    EXPECT_EQ(store->seatingDistanceFt(), 25.0);
    store->setSeatingDistanceFt(9.0);
    EXPECT_EQ(value(), 9.0);
}

// The dock's sliders offer what fits the planned room, and say so under themselves when the
// plan holds a value past a slider's scale.
TEST(RootView, DockSlidersFollowThePlannedRoom)
{
    RootViewFixture view;
    ASSERT_TRUE(view.ok());
    QObject* model = view.find("planPanel")->property("planModel").value<QObject*>();
    ASSERT_NE(model, nullptr);
    QObject* seat = view.find("seatSlider");
    EXPECT_EQ(seat->property("to").toDouble(), 18.0);
    bool set = false;
    QMetaObject::invokeMethod(model, "setValue", Q_RETURN_ARG(bool, set), Q_ARG(QString, QStringLiteral("seating.rows")),
                              Q_ARG(double, 3.0));
    ASSERT_TRUE(set);
    // Three rows 6' apart in the default 24' 3.5" room: the first row stops at 12'.
    EXPECT_EQ(seat->property("to").toDouble(), 12.0);
    EXPECT_EQ(seat->property("maximumValue").toDouble(), 12.0) << "as the accessibility interface reads it";
    EXPECT_EQ(seat->property("scaleTo").toDouble(), 18.0) << "the track still shows the whole scale";

    QObject* screenNote = view.find("screenNote");
    EXPECT_EQ(screenNote->property("message").toString(), QString());
    QMetaObject::invokeMethod(model, "setValue", Q_RETURN_ARG(bool, set), Q_ARG(QString, QStringLiteral("screen.diagonalIn")),
                              Q_ARG(double, 170.0));
    ASSERT_TRUE(set);
    EXPECT_EQ(view.store()->screenDiagonalInches(), 170.0);
    EXPECT_EQ(screenNote->property("message").toString(),
              QStringLiteral("The plan's screen is 170\"; this slider covers 100\" to 165\" (set it in the Plan panel)"));
}

// The Plan panel builds its controls only while it shows. The window settling its layout at
// start, or being resized, moves the closed panel along with the right edge; it must not slide
// it into view and build it (unseen, behind the clip) on the way.
TEST(RootView, ClosedPlanPanelStaysUnbuiltThroughResizes)
{
    korvana::testing::qtApplication<QApplication>();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Cinequill.Shell
        import Cinequill.Theater
        Window {
            width: 960; height: 680
            visible: true
            CinequillStore { id: theaterStore }
            CinequillRootView { anchors.fill: parent; store: theaterStore }
        })",
                      QUrl(QStringLiteral("qrc:/plan_panel_closed_test.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QObject* panel = window->findChild<QObject*>(QStringLiteral("planPanel"));
    ASSERT_TRUE(panel);
    // Shown for a moment and hidden again is built and thrown away all the same.
    QSignalSpy shownOrHidden(panel, SIGNAL(visibleChanged()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto built = [&] {
        return korvana::testing::findVisualItem(window->contentItem(), QStringLiteral("planUnits")) != nullptr;
    };

    // A new width has reached the panel once the panel's area has laid out to it (its right
    // edge keeps its distance from the window's) and the panel stands at that edge: a slide the
    // resize set off has ended by then too.
    auto* area = qobject_cast<QQuickItem*>(panel)->parentItem();
    ASSERT_TRUE(area);
    const auto areaRight = [&] { return area->mapToItem(window->contentItem(), QPointF(area->width(), 0)).x(); };
    const qreal margin = window->contentItem()->width() - areaRight();
    const auto settledAt = [&](int width) {
        return window->contentItem()->width() == width && areaRight() == width - margin &&
               panel->property("x").toReal() == area->width();
    };
    for (const int width : {1280, 1000, 1400}) {
        window->resize(width, 760);
        EXPECT_TRUE(QTest::qWaitFor([&] { return settledAt(width); }, 120000)) << "the window at " << width;
    }
    EXPECT_EQ(shownOrHidden.count(), 0);
    EXPECT_FALSE(panel->property("visible").toBool());
    EXPECT_FALSE(built());

    panel->setProperty("open", true);
    EXPECT_TRUE(QTest::qWaitFor(built));
    EXPECT_TRUE(panel->property("visible").toBool());
    panel->setProperty("open", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !built(); }));
    EXPECT_FALSE(panel->property("visible").toBool());
}

TEST(KeyRouter, AnswersTheShortcutOfEachKeyOnce)
{
    KeyRouter router;
    struct Press {
        const char* text;
        bool isRepeat;
        double now;
        const char* action;  // "" when the press is not a shortcut (or bounced)
    };
    const Press presses[] = {
        {" ", false, 10.00, "togglePrimaryPhysics"},
        {" ", false, 10.05, ""},  // bounced
        {" ", true, 10.30, ""},   // key repeat
        {"R", false, 10.00, "resetCameraOrbit"},
        {"1", false, 10.01, "switchPreset1"},
        {"2", false, 10.02, "switchPreset2"},
        {"v", false, 10.03, "exportViralReel"},
        {"x", false, 10.04, ""},
        {" ", false, 10.14, "togglePrimaryPhysics"},
    };
    for (const Press& press : presses) {
        EXPECT_EQ(router.handleKeyDownAt(QString::fromUtf8(press.text), press.isRepeat, press.now),
                  QString::fromLatin1(press.action))
            << "'" << press.text << "' at " << press.now;
    }
}

// Shortcut keys act from anywhere in the window, but a focused text field takes them as text.
TEST(KeyRouter, KeysTypedIntoAFieldAreTextNotShortcuts)
{
    korvana::testing::qtApplication<QApplication>();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Cinequill.Shell
        Window {
            width: 300; height: 200; visible: true
            property int shortcuts: 0
            Item {
                id: scope
                anchors.fill: parent
                KeyRouter { scope: scope; exclude: panel; onShortcut: ++shortcuts }
                Column {
                    TextField { objectName: "field"; width: 200 }
                    Button { objectName: "button"; text: "Button" }
                    FocusScope {
                        id: panel
                        width: 200; height: 60
                        Column { Button { objectName: "panelButton"; text: "In the panel" } }
                    }
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/key_router_field_test.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* field = korvana::testing::findVisualItem(window->contentItem(), QStringLiteral("field"));
    QQuickItem* button = korvana::testing::findVisualItem(window->contentItem(), QStringLiteral("button"));
    ASSERT_TRUE(field && button);

    field->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_1, Qt::NoModifier);
    QTest::keyClick(window.get(), Qt::Key_2, Qt::NoModifier);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("12"));
    EXPECT_EQ(window->property("shortcuts").toInt(), 0);

    button->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::NoModifier);
    EXPECT_EQ(window->property("shortcuts").toInt(), 1);

    // A panel of its own keeps every key, whichever of its parts has the focus: its controls,
    // or the panel itself when a control it had went away.
    QQuickItem* panelButton = korvana::testing::findVisualItem(window->contentItem(), QStringLiteral("panelButton"));
    ASSERT_TRUE(panelButton);
    for (QQuickItem* focus : {panelButton, panelButton->parentItem()->parentItem()}) {
        focus->forceActiveFocus();
        ASSERT_TRUE(focus->hasActiveFocus());
        QTest::keyClick(window.get(), Qt::Key_1, Qt::NoModifier);
        QTest::keyClick(window.get(), Qt::Key_Space, Qt::NoModifier);
    }
    EXPECT_EQ(window->property("shortcuts").toInt(), 1);
}

}  // namespace
}  // namespace cinequill
