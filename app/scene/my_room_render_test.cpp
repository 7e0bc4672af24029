// SPDX-License-Identifier: GPL-3.0-or-later
// The user's room drawn by the machine's OpenGL (Mesa's software rasteriser on the test X
// server), read back at the pixels where the plan's screen, seats and speakers should appear:
// the image shows at its place, and moving a seat row or a speaker in the plan moves what is
// drawn at those pixels. From a seat, the image fills the part of the view its size and
// distance give it, and the heads in front show over their chairs.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner/report.h"
#include "planner_panel/plan_panel_model.h"
#include "scene/render_quality.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuick3D>
#include <QQuick3DObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>
#include <QtQml/qqmlextensionplugin.h>

#include <atomic>
#include <memory>

Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)

namespace cinequill {
namespace {

// Three rows of four in a 9 x 7 m room.
planner::Plan threeRows()
{
    planner::Plan plan;
    plan.room = {9.0, 7.0, 3.0, 0.4};
    plan.seating.rows = 3;
    plan.seating.seatsPerRow = 4;
    plan.seating.risersM = {0, 0.3, 0.6};
    plan.seating.primaryRow = 2;
    return plan;
}

// The user's room in a real window, with its own plan.
class MyRoomWindow {
public:
    explicit MyRoomWindow(const planner::Plan& plan)
        : m_plan(m_defaults)
    {
        m_plan.setPlan(plan);
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import Cinequill.Scene
            import Cinequill.Theater
            Item {
                anchors.fill: parent
                property alias store: theaterStore
                property alias view: sceneView
                CinequillStore { id: theaterStore; blackoutMode: false }
                CinequillSceneView { id: sceneView; anchors.fill: parent; store: theaterStore; myRoom: true }
            })",
                          QUrl(QStringLiteral("qrc:/my_room_render_test.qml")));
        m_window.resize(640, 480);
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        view()->setProperty("planModel", QVariant::fromValue<QObject*>(&m_plan));
        m_root->setParentItem(m_window.contentItem());
        QObject::connect(&m_window, &QQuickWindow::frameSwapped, &m_window, [this] { ++m_frames; }, Qt::DirectConnection);
        m_window.show();
    }
    // Hidden first: hiding waits for the render thread to finish the frame it may be drawing
    // (a click or a property set just before asks for one), which reads the room's materials and
    // nodes; deleting them under it crashes Qt Quick 3D's renderer.
    ~MyRoomWindow()
    {
        m_window.hide();
        m_root.reset();
    }

    QObject* view() const { return m_root->property("view").value<QObject*>(); }
    CinequillPlanPanelModel& plan() { return m_plan; }
    QQuickWindow* window() { return &m_window; }

    // The window as drawn after everything asked of it so far.
    QImage picture()
    {
        const int before = m_frames.load();
        m_window.update();
        if (!QTest::qWaitFor([&] { return m_frames.load() > before; }, 60000))
            return {};
        return m_window.grabWindow();
    }

    // Where a point of the scene shows in the window.
    QPoint pixelOf(const QVector3D& point) const
    {
        QObject* view3D = view()->property("view3D").value<QObject*>();
        QVector3D mapped;
        QMetaObject::invokeMethod(view3D, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, mapped), Q_ARG(QVector3D, point));
        return {qRound(mapped.x()), qRound(mapped.y())};
    }

private:
    korvana::testing::ScratchDirectory m_dir{"my-room-render"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
    CinequillPlanPanelModel m_plan;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    std::atomic<int> m_frames{0};
};

class MyRoomRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        korvana::testing::qtApplication<QGuiApplication>();
        QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    }
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display with OpenGL (scripts/test starts Xvfb)";
        RenderQuality::configure(RenderQuality::detectGlRenderer());
    }
    void TearDown() override { RenderQuality::configure({}); }
};

bool isImage(QColor c)  // the screen's bright cyan
{
    return c.blue() > 170 && c.green() > 150 && c.red() < c.green();
}

// The node of that name in the scene's node tree (a repeater's nodes are not QObject children).
QQuick3DObject* sceneNode(QQuick3DObject* node, const QString& name)
{
    if (!node || node->objectName() == name)
        return node;
    const QList<QQuick3DObject*> children = node->childItems();
    for (QQuick3DObject* child : children) {
        if (QQuick3DObject* found = sceneNode(child, name))
            return found;
    }
    return nullptr;
}

int difference(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QVector3D toScene(double x, double y, double z)  // plan metres to scene axes
{
    return {static_cast<float>(x), static_cast<float>(z), static_cast<float>(y)};
}

TEST_F(MyRoomRender, TheScreenRowsAndSpeakersShowWhereThePlanPutsThem)
{
    planner::Plan plan = threeRows();
    plan.speakers = planner::effectiveSpeakers(plan);
    MyRoomWindow room(plan);
    const QImage before = room.picture();
    ASSERT_FALSE(before.isNull()) << "a frame";

    // The image, on the screen wall at its height: the middle of its upper half (the centre
    // speaker stands in front of its middle).
    const planner::PlanReport report = planner::computeReport(plan);
    const QVector3D upperMiddle = toScene(plan.room.widthM / 2, 0.0, plan.screen.bottomM + report.screen.heightM * 0.75);
    const QPoint centre = room.pixelOf(upperMiddle);
    ASSERT_TRUE(before.rect().contains(centre));
    EXPECT_TRUE(isImage(before.pixelColor(centre))) << "the image at " << centre.x() << ", " << centre.y() << ": "
                                                   << before.pixelColor(centre).name().toStdString();

    // Where the first row's second seat has its cushion and the left surround its cabinet.
    const auto cushion = [&](const planner::Plan& p) {
        const double x = p.room.widthM / 2 + (2 - (p.seating.seatsPerRow + 1) / 2.0) * p.seating.seatWidthM;
        return toScene(x, p.seating.firstRowM - 0.3, 0.45);
    };
    const auto surround = [&](const planner::Plan& p) {
        for (const auto& s : p.speakers) {
            if (s.role == planner::SpeakerRole::SL)
                return toScene(s.xM + 0.13, s.yM, s.zM);  // its front, toward the room
        }
        return QVector3D();
    };
    const QPoint seatThen = room.pixelOf(cushion(plan));
    const QPoint speakerThen = room.pixelOf(surround(plan));

    // The first row 0.8 m nearer the screen and the surround 1.2 m further along its wall: what
    // was drawn at their old places changes, and so does what is drawn at the new ones.
    planner::Plan moved = plan;
    moved.seating.firstRowM -= 0.8;
    for (auto& s : moved.speakers) {
        if (s.role == planner::SpeakerRole::SL)
            s.yM += 1.2;
    }
    ASSERT_TRUE(room.plan().setPlan(moved));
    const QImage after = room.picture();
    ASSERT_FALSE(after.isNull());
    const QPoint seatNow = room.pixelOf(cushion(moved));
    const QPoint speakerNow = room.pixelOf(surround(moved));
    for (const auto& [what, at] : {std::pair{"old seat place", seatThen}, std::pair{"new seat place", seatNow},
                                   std::pair{"old surround place", speakerThen}, std::pair{"new surround place", speakerNow}}) {
        ASSERT_TRUE(before.rect().contains(at)) << what;
        EXPECT_GT(difference(before.pixelColor(at), after.pixelColor(at)), 24) << what << " at " << at.x() << ", " << at.y();
    }
    // Far from anything that moved, nothing changes: the image.
    EXPECT_LE(difference(before.pixelColor(centre), after.pixelColor(centre)), 6);
}

TEST_F(MyRoomRender, FromASeatTheImageFillsWhatItsSizeAndDistanceGive)
{
    const planner::Plan plan = threeRows();
    MyRoomWindow room(plan);
    ASSERT_FALSE(room.picture().isNull());
    QVariant seated;
    ASSERT_TRUE(QMetaObject::invokeMethod(room.view(), "sitAt", Q_RETURN_ARG(QVariant, seated), Q_ARG(QVariant, 3), Q_ARG(QVariant, 2)));
    ASSERT_TRUE(seated.toBool());
    const QImage view = room.picture();
    ASSERT_FALSE(view.isNull());

    // The camera looks at the image's centre: it shows in the middle of the view, the image
    // around it (the centre speaker stands in front of the very middle).
    const planner::PlanReport report = planner::computeReport(plan);
    const double bottom = plan.screen.bottomM;
    const double top = bottom + report.screen.heightM;
    const double half = report.screen.widthM / 2;
    const double middle = plan.room.widthM / 2;
    const QPoint centre = room.pixelOf(toScene(middle, 0, (bottom + top) / 2));
    EXPECT_NEAR(centre.x(), view.width() / 2, 2);
    EXPECT_NEAR(centre.y(), view.height() / 2, 2);
    EXPECT_TRUE(isImage(view.pixelColor(room.pixelOf(toScene(middle + half / 2, 0, top - 0.3)))));

    // Its top corners just inside are the image, just outside the wall; the image's width on
    // screen is what a 60° view gives it from this seat.
    for (const double side : {-1.0, 1.0}) {
        const QPoint inside = room.pixelOf(toScene(middle + side * (half - 0.08), 0, top - 0.08));
        const QPoint outside = room.pixelOf(toScene(middle + side * (half + 0.25), 0, top + 0.25));
        ASSERT_TRUE(view.rect().contains(inside) && view.rect().contains(outside));
        EXPECT_TRUE(isImage(view.pixelColor(inside))) << "inside the corner, side " << side;
        EXPECT_FALSE(isImage(view.pixelColor(outside))) << "outside the corner, side " << side;
    }
    // Reclined (the store's recliners are out), row 3 on its 0.6 m riser: from that eye the
    // image's width covers width / (2 d tan 30°) of the view, d its distance.
    const QPoint left = room.pixelOf(toScene(middle - half, 0, (bottom + top) / 2));
    const QPoint right = room.pixelOf(toScene(middle + half, 0, (bottom + top) / 2));
    const QVector3D eye = toScene(middle - 0.5 * plan.seating.seatWidthM,
                                  plan.seating.firstRowM + 2 * plan.seating.rowPitchM + plan.seating.reclineShiftM,
                                  0.6 + plan.seating.eyeReclinedM);
    const double distance = (eye - toScene(middle, 0, (bottom + top) / 2)).length();
    const double expected = 2 * half / (2 * distance * std::tan(M_PI / 6));
    EXPECT_NEAR(static_cast<double>(right.x() - left.x()) / view.width(), expected, 0.1 * expected);

    // The head in front, reclined too, shows over its chair's back as the sightline check takes
    // it: its upper half is drawn, not hidden by the chair (taking the head away changes it).
    const QVector3D headTop = toScene(middle - 0.5 * plan.seating.seatWidthM,
                                      plan.seating.firstRowM + plan.seating.rowPitchM + plan.seating.reclineShiftM,
                                      0.3 + plan.seating.eyeReclinedM + plan.seating.headAboveEyeM);
    const QPoint upperHead = room.pixelOf(headTop - QVector3D(0, 0.05f, 0));
    QObject* view3D = room.view()->property("view3D").value<QObject*>();
    QQuick3DObject* head = sceneNode(view3D->property("scene").value<QQuick3DObject*>(), QStringLiteral("head.2.2"));
    ASSERT_NE(head, nullptr);
    head->setProperty("visible", false);
    const QImage headless = room.picture();
    ASSERT_FALSE(headless.isNull());
    EXPECT_GT(difference(view.pixelColor(upperHead), headless.pixelColor(upperHead)), 24)
        << "the head at " << upperHead.x() << ", " << upperHead.y() << ": " << view.pixelColor(upperHead).name().toStdString();
}

// A click on a chair in the orbit view sits in that chair; a click on the floor beside the rows
// does not.
TEST_F(MyRoomRender, AClickOnASeatSitsInIt)
{
    const planner::Plan plan = threeRows();
    MyRoomWindow room(plan);
    ASSERT_FALSE(room.picture().isNull());
    QObject* scene = room.view()->property("myRoomScene").value<QObject*>();
    ASSERT_NE(scene, nullptr);

    // The last row's right-hand chair, the one nearest the orbit camera: the middle of its back
    // (reclined, behind the eye), and a point of the floor in front of the first row's left end,
    // clear of any chair.
    const double eyeY = plan.seating.firstRowM + 2 * plan.seating.rowPitchM + plan.seating.reclineShiftM;
    const double x4 = plan.room.widthM / 2 + (4 - (plan.seating.seatsPerRow + 1) / 2.0) * plan.seating.seatWidthM;
    const QPoint chair = room.pixelOf(toScene(x4, eyeY + 0.15, 0.6 + 0.6));
    const QPoint floor = room.pixelOf(toScene(0.5, 0.8, 0.0));
    ASSERT_TRUE(QRect(0, 0, 640, 480).contains(chair) && QRect(0, 0, 640, 480).contains(floor));

    QTest::mouseClick(room.window(), Qt::LeftButton, {}, floor);
    ASSERT_FALSE(room.picture().isNull());
    EXPECT_FALSE(scene->property("seated").toBool()) << "the floor is no seat";

    QTest::mouseClick(room.window(), Qt::LeftButton, {}, chair);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->property("seated").toBool(); }, 10000));
    EXPECT_EQ(scene->property("seatRow").toInt(), 3);
    EXPECT_EQ(scene->property("seatNumber").toInt(), 4);
}

}  // namespace
}  // namespace cinequill
