// SPDX-License-Identifier: GPL-3.0-or-later
// The room as the QML scene builds it (without rendering) and its per-frame synchronisation
// with the store.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner/report.h"
#include "planner_panel/plan_panel_model.h"
#include "scene/render_quality.h"
#include "scene/scene_coordinator.h"
#include "spring/hydraulic_door_spring.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuaternion>
#include <QQuick3DObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

// Builds the scene view's QML inside a fresh engine and inspects the resulting Quick3D node tree
// by object name, then drives it through the coordinator. Each test constructs a SceneFixture,
// which creates the application, engine and root item and flushes deferred deletions; its
// accessors all read through the root's "store" and "view" aliases. The tests check the procedural
// room's parts, lights and camera, then frame stepping and store-to-node sync through
// processFrame, then the plan-driven room via the planModel and myRoom properties. The last two
// cover model files read from a private data folder and RenderQuality settings made before or
// after the build. The three plugin imports make the statically linked QML modules resolvable by
// the inline QML.
Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)

namespace cinequill {
namespace {

// One instance of the scene view over its own store.
class SceneFixture {
public:
    // Builds the whole scene synchronously, so every test sees the room as it stands before any
    // frame is processed.
    SceneFixture()
    {
        // The application object must exist before the engine is created.
        korvana::testing::qtApplication<QGuiApplication>();
        m_engine = std::make_unique<QQmlEngine>();
        // Static QML modules keep their qmldir under qrc:/<URI as path>.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // The inline QML gives the store and view aliases on the root, which the accessors below
        // read by property name.
        QQmlComponent component(m_engine.get());
        component.setData(R"(
            import QtQuick
            import Cinequill.Scene
            import Cinequill.Theater
            Item {
                width: 960; height: 680
                property alias store: theaterStore
                property alias view: sceneView
                CinequillStore { id: theaterStore }
                CinequillSceneView { id: sceneView; anchors.fill: parent; store: theaterStore }
            })",
                          QUrl(QStringLiteral("qrc:/scene_view_test.qml")));
        // create() returns null on a QML error; the failure is only recorded, so every test
        // asserts root() before touching the store or view accessors, which dereference m_root.
        m_root.reset(component.create());
        if (!m_root)
            ADD_FAILURE() << component.errorString().toStdString();
        // Let the objects the build discarded (unloadable model files) go, as the event loop
        // would before the first frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QObject* root() const { return m_root.get(); }
    CinequillStore* store() const { return m_root->property("store").value<CinequillStore*>(); }
    QObject* view() const { return m_root->property("view").value<QObject*>(); }
    // Reaches the coordinator through the view's property; a missing view would make this
    // dereference null.
    Coordinator* coordinator() const { return view()->property("coordinator").value<Coordinator*>(); }

    // findChildren searches recursively by default, so nodes nested at any depth under the view
    // are found; the order is not relied on anywhere as a position order.
    QList<QObject*> named(const QString& name) const
    {
        QList<QObject*> found;
        for (QObject* object : view()->findChildren<QObject*>(name))
            found << object;
        return found;
    }
    // On zero matches this returns nullptr (value(0) on an empty list); on several it records a
    // failure and returns the first.
    QObject* one(const QString& name) const
    {
        const QList<QObject*> found = named(name);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.value(0);
    }

private:
    // Declared before m_root, so members are destroyed in reverse: the root's objects go before
    // the engine that created them.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
};

// A missing property yields an invalid variant and so a zero vector, which then fails the
// comparison instead of crashing.
QVector3D vec(const QObject* object, const char* property)
{
    return object->property(property).value<QVector3D>();
}

// Tolerance is absolute and per axis, not on the distance between the vectors.
void expectNear(QVector3D actual, QVector3D expected, const std::string& what, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
    EXPECT_NEAR(actual.z(), expected.z(), tolerance) << what;
}

QObject* materialOf(const QObject* model)
{
    // QQmlListReference takes a non-const object, hence the const_cast; the list itself is only
    // read.
    QQmlListReference materials(const_cast<QObject*>(model), "materials");
    EXPECT_EQ(materials.count(), 1) << model->objectName().toStdString();
    // Returns null when a model has no material, after the count check has already failed.
    return materials.count() > 0 ? materials.at(0) : nullptr;
}

// The order matches the Part size comment: width, height, length.
QVector3D boxSize(const QObject* model)
{
    const auto* geometry = model->property("geometry").value<QObject*>();
    return {geometry->property("width").toFloat(), geometry->property("height").toFloat(),
            geometry->property("length").toFloat()};
}

QVector3D coneSize(const QObject* model)
{
    const auto* geometry = model->property("geometry").value<QObject*>();
    return {geometry->property("topRadius").toFloat(), geometry->property("bottomRadius").toFloat(),
            geometry->property("height").toFloat()};
}

TEST(SceneView, BuildsTheRoomWithoutModelFiles)
{
    SceneFixture scene;
    ASSERT_NE(scene.root(), nullptr);

    // An empty scenePositions marks the footrests, whose count of 3 is checked but whose positions
    // are checked against the pivot further down.
    struct Part {
        const char* name;
        bool cone;
        QVector3D size;  // box: width, height, length; cone: top radius, bottom radius, height
        QList<QVector3D> scenePositions;
        const char* material;
    };
    QList<QVector3D> slats;
    // Eighteen slats 0.34 apart along the left wall, from z = -3.0 to -3.0 + 17 × 0.34 = 2.78.
    for (int i = 0; i < 18; ++i)
        slats << QVector3D(-2.94f, 1.42f, -3.0f + 0.34f * static_cast<float>(i));
    const Part parts[] = {
        {"floor", false, {6.2f, 0.14f, 7.4f}, {{0, -0.07f, 0}}, "floorMaterial"},
        {"backWall", false, {6.2f, 3.0f, 0.16f}, {{0, 1.5f, -3.65f}}, "wallMaterial"},
        {"leftWall", false, {0.16f, 3.0f, 7.4f}, {{-3.05f, 1.5f, 0}}, "wallMaterial"},
        {"slat", false, {0.06f, 2.55f, 0.12f}, slats, "slatMaterial"},
        {"screenFrame", false, {3.4f, 1.96f, 0.07f}, {{0, 1.62f, -3.5f}}, "frameMaterial"},
        {"screenSurface", false, {3.16f, 1.76f, 0.08f}, {{0, 1.62f, -3.5f}}, "screenSurfaceMaterial"},
        {"lightStrip", false, {5.6f, 0.04f, 0.06f}, {{0, 0.03f, -3.15f}}, "lightStripMaterial"},
        {"laserCone", true, {0.08f, 1.55f, 5.4f}, {{0, 2.18f, -0.58f}}, "laserMaterial"},
        // The row starts at the store's 12 ft: z = 1.5; the pivot 0.36 up and 0.34 forward.
        {"footrest", false, {0.62f, 0.42f, 0.12f}, {}, "footrestMaterial"},
        {"heightCone", true, {0.08f, 0.92f, 2.35f},
         {{-1.35f, 1.75f, -0.6f}, {1.35f, 1.75f, -0.6f}, {-1.35f, 1.75f, 1.5f}, {1.35f, 1.75f, 1.5f}},
         "heightConeMaterial"},
    };
    // Collects each part's shared material so distinct materials can be counted once all parts are
    // seen.
    std::set<QObject*> materials;
    for (const Part& part : parts) {
        const QList<QObject*> models = scene.named(QString::fromLatin1(part.name));
        const qsizetype expectedCount = part.scenePositions.isEmpty() ? 3 : part.scenePositions.size();
        ASSERT_EQ(models.size(), expectedCount) << part.name;
        // The first instance's material is the reference every other instance must share by
        // identity.
        QObject* shared = materialOf(models.first());
        for (qsizetype i = 0; i < models.size(); ++i) {
            const std::string what = std::string(part.name) + " #" + std::to_string(i);
            expectNear(part.cone ? coneSize(models[i]) : boxSize(models[i]), part.size, what);
            EXPECT_EQ(materialOf(models[i]), shared) << what << " shares one material";
            if (!part.scenePositions.isEmpty()) {
                // Repeated parts may come in any order: find this one's expected position.
                const QVector3D at = vec(models[i], "scenePosition");
                // Each instance only needs to land on some expected position; two instances on the
                // same spot would both pass.
                bool matched = false;
                for (const QVector3D& expected : part.scenePositions)
                    matched = matched || (at - expected).length() < 1e-4f;
                EXPECT_TRUE(matched) << what << " at " << at.x() << ", " << at.y() << ", " << at.z();
            }
        }
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->objectName().toStdString(), part.material) << part.name;
        materials.insert(shared);
    }
    // Ten part kinds but backWall and leftWall both use wallMaterial, so 10 − 1 = 9 distinct
    // materials.
    EXPECT_EQ(materials.size(), 9u) << "nine materials, shared wherever the room repeats a part";

    // The footrests hang from the pivot, 0.88 m apart, 0.2 below it.
    QObject* pivot = scene.one(QStringLiteral("footrestPivot"));
    std::set<float> footrestX;
    // Footrest scene positions are compared against the pivot's own rotation alone, so the pivot's
    // pitch must carry the footrests while they stay at fixed local offsets.
    const QQuaternion pitch = QQuaternion::fromEulerAngles(vec(pivot, "eulerRotation"));
    for (QObject* footrest : scene.named(QStringLiteral("footrest"))) {
        const QVector3D local = vec(footrest, "position");
        expectNear(vec(footrest, "scenePosition"), vec(pivot, "scenePosition") + pitch.rotatedVector(local),
                   "footrest swings with the pivot");
        footrestX.insert(local.x());
        EXPECT_FLOAT_EQ(local.y(), -0.2f);
        EXPECT_FLOAT_EQ(local.z(), 0.0f);
    }
    EXPECT_EQ(footrestX, (std::set<float>{-0.88f, 0.0f, 0.88f}));
    expectNear(vec(pivot, "position"), {0, 0.36f, -0.34f}, "pivot");

    // The laser cone lies along the room: its narrow top points at the screen wall.
    QObject* laser = scene.one(QStringLiteral("laserCone"));
    // Rotating the cone's local up axis shows where its narrow top points.
    const QQuaternion tilt = QQuaternion::fromEulerAngles(vec(laser, "eulerRotation"));
    const QVector3D up = tilt.rotatedVector(QVector3D(0, 1, 0));
    // -1.7607963 rad is π/2 + 0.19 past level: up becomes about (0, -0.19, -0.98), so the top
    // points toward the back wall and slightly down, giving the z < -0.95 check.
    EXPECT_NEAR(vec(laser, "eulerRotation").x(), qRadiansToDegrees(-1.7607963f), 1e-3f);
    EXPECT_LT(up.z(), -0.95f);

    // Camera: 46° vertical, at (6.2, 4.0, 6.8), looking at (−0.1, 1.3, −0.7).
    QObject* camera = scene.one(QStringLiteral("camera"));
    EXPECT_FLOAT_EQ(camera->property("fieldOfView").toFloat(), 46.0f);
    EXPECT_FLOAT_EQ(camera->property("clipNear").toFloat(), 0.1f);
    EXPECT_FLOAT_EQ(camera->property("clipFar").toFloat(), 100.0f);
    expectNear(vec(camera, "scenePosition"), {6.2f, 4.0f, 6.8f}, "camera", 1e-3f);
    // From the camera to the target is (-6.3, -2.7, -7.5) before normalising; forward must match
    // that direction.
    const QVector3D towardTarget = (QVector3D(-0.1f, 1.3f, -0.7f) - QVector3D(6.2f, 4.0f, 6.8f)).normalized();
    expectNear(vec(camera, "forward"), towardTarget, "camera aim", 1e-3f);

    // Lights: the omni glow in front of the screen, the directional light aimed at the origin.
    QObject* glow = scene.one(QStringLiteral("screenGlow"));
    expectNear(vec(glow, "scenePosition"), {0, 1.65f, -2.5f}, "glow");
    QObject* sun = scene.one(QStringLiteral("roomLight"));
    EXPECT_TRUE(sun->property("castsShadow").toBool());
    // A light aimed at the origin along (-4, -7, -5) sits somewhere on the ray through (4, 7, 5).
    expectNear(vec(sun, "forward"), QVector3D(-4, -7, -5).normalized(), "room light aim", 1e-3f);

    // The walls wear the baked carbon-fibre weave, tinted slate.
    QObject* wall = materialOf(scene.one(QStringLiteral("backWall")));
    EXPECT_NE(wall->property("baseColorMap").value<QObject*>(), nullptr);
    EXPECT_NE(wall->property("normalMap").value<QObject*>(), nullptr);
    EXPECT_NE(wall->property("roughnessMap").value<QObject*>(), nullptr);
    EXPECT_EQ(wall->property("baseColor").value<QColor>(), QColor::fromRgbF(0.24f, 0.26f, 0.32f));

    // The bounce fill hangs directly under the scene root.
    auto* sceneRoot = qobject_cast<QQuick3DObject*>(
        scene.view()->property("view3D").value<QObject*>()->property("scene").value<QObject*>());
    ASSERT_NE(sceneRoot, nullptr);
    QObject* bounce = nullptr;
    // childItems lists direct children only, so this asserts the fill is attached at the root and
    // not nested.
    for (QQuick3DObject* child : sceneRoot->childItems()) {
        if (child->objectName() == QLatin1String("kvNeuralBounceGI")) {
            // A second match records a failure and the last match wins.
            EXPECT_EQ(bounce, nullptr) << "one bounce fill";
            bounce = child;
        }
    }
    ASSERT_NE(bounce, nullptr);
    // Its colour reaches the room through the room light's ambient term, so only the two lights
    // with a direct term are shaded per pixel.
    const auto fill = bounce->property("ambientColor").value<QColor>();
    EXPECT_GT(fill.blueF(), 0.0f) << "the cache's cool fill";
    // Equality is exact: the room light's ambient colour must be the fill's colour itself, not a
    // recomputed one.
    EXPECT_EQ(sun->property("ambientColor").value<QColor>(), fill);
    int shadedLights = 0;
    // Held in a std::function so the lambda can call itself on each child.
    const std::function<void(QQuick3DObject*)> countLights = [&](QQuick3DObject* node) {
        // Only visible lights count, so any other light node under the root has to be hidden for
        // the total to be 2.
        if (node->inherits("QQuick3DAbstractLight") && node->property("visible").toBool())
            ++shadedLights;
        for (QQuick3DObject* child : node->childItems())
            countLights(child);
    };
    countLights(sceneRoot);
    EXPECT_EQ(shadedLights, 2);

    // No model files: no containers for them.
    for (const char* name : {"fab_cq_atmos_tower", "fab_cq_laser_projector", "fab_cq_recliner_row"})
        EXPECT_TRUE(scene.named(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(SceneView, FirstFrameAlreadyShowsTheStore)
{
    SceneFixture scene;
    ASSERT_NE(scene.root(), nullptr);
    // Built from the store's initial room: 135" (scale 1), 12 ft (z 1.5), footrests ~0.719.
    expectNear(vec(scene.one(QStringLiteral("screenNode")), "scale"), {1, 1, 1}, "screen");
    expectNear(vec(scene.one(QStringLiteral("reclinerRow")), "position"), {0, 0, 1.5f}, "row");
    // Read from the store so the pivot check below uses whatever the spring settled at, not a
    // hard-coded angle.
    const float angle = scene.store()->reclinerSpring().angleRad;
    EXPECT_NEAR(angle, 0.719f, 0.001f);
    // The pivot pitch is -1.45 × the spring angle, converted to degrees: 0.719 × -1.45 ≈ -1.043
    // rad, about -59.7°.
    EXPECT_FLOAT_EQ(vec(scene.one(QStringLiteral("footrestPivot")), "eulerRotation").x(),
                    qRadiansToDegrees(angle * -1.45f));
    EXPECT_FLOAT_EQ(scene.one(QStringLiteral("roomLight"))->property("brightness").toFloat(), 0.24f);
    EXPECT_FLOAT_EQ(scene.one(QStringLiteral("screenGlow"))->property("brightness").toFloat(), 0.76f);
    // lastTime of 0 confirms no frame has run, so the values above came from the build itself.
    EXPECT_EQ(scene.coordinator()->lastTime(), 0.0);
}

TEST(SceneView, FramesStepTheStoreByTheDerivedTimeStep)
{
    SceneFixture scene;
    ASSERT_NE(scene.root(), nullptr);
    CinequillStore* store = scene.store();
    Coordinator* coordinator = scene.coordinator();
    // Without a toggle the spring would be at rest and every step would leave it unchanged,
    // proving nothing about dt.
    store->toggleRecliners();  // something to move: the footrests start closing

    // A copy of the spring stepped in parallel; EXPECT_EQ needs bit-identical state, so any other
    // dt, or an extra or missing step, diverges.
    korvana::HydraulicDoorSpring expected = store->reclinerSpring();
    struct Frame {
        double time;
        float dt;
    };
    // First frame 1/60 whatever the time; 100 ms later 0.033; 1 ms later 0.004; NaN 0.033.
    const Frame frames[] = {{500.0, 1.0f / 60.0f}, {500.1, 0.033f}, {500.101, 0.004f}, {std::nan(""), 0.033f}};
    for (const Frame& frame : frames) {
        coordinator->processFrame(frame.time);
        // The same dt the coordinator should have derived from the frame times listed above.
        expected.step(frame.dt, false);
        EXPECT_EQ(store->reclinerSpring(), expected) << "frame at " << frame.time;
        EXPECT_FLOAT_EQ(vec(scene.one(QStringLiteral("footrestPivot")), "eulerRotation").x(),
                        qRadiansToDegrees(expected.angleRad * -1.45f));
    }

    // Retracted, the pivot's pitch returns to 0 as the spring closes.
    double time = 600.0;
    // 240 frames at 1/60 s is four simulated seconds for the retracting spring to close.
    for (int i = 0; i < 240; ++i)
        coordinator->processFrame(time += 1.0 / 60.0);
    // Tolerance is in degrees, since eulerRotation is read directly.
    EXPECT_NEAR(vec(scene.one(QStringLiteral("footrestPivot")), "eulerRotation").x(), 0.0f, 0.05f);
}

TEST(SceneView, SyncCopiesTheStoreOntoTheNodes)
{
    SceneFixture scene;
    ASSERT_NE(scene.root(), nullptr);
    CinequillStore* store = scene.store();
    Coordinator* coordinator = scene.coordinator();
    QObject* screen = scene.one(QStringLiteral("screenNode"));
    QObject* row = scene.one(QStringLiteral("reclinerRow"));
    QObject* atmos = scene.one(QStringLiteral("atmosRoot"));
    QObject* sun = scene.one(QStringLiteral("roomLight"));
    QObject* glow = scene.one(QStringLiteral("screenGlow"));
    double time = 100.0;
    // Each call advances the clock by one 60 Hz frame, keeping the derived step regular.
    auto frame = [&] { coordinator->processFrame(time += 1.0 / 60.0); };

    // Scale is the diagonal over the 135" reference: 165/135 ≈ 1.2222 and 100/135 ≈ 0.7407; depth
    // stays 1.
    for (auto [inches, scale] : {std::pair{165.0, 1.2222f}, {100.0, 0.7407f}, {135.0, 1.0f}}) {
        store->setScreenDiagonalInches(inches);
        frame();
        expectNear(vec(screen, "scale"), {scale, scale, 1.0f}, "screen " + std::to_string(inches));
    }

    // The row's z is (feet − 6) / 4: 8 ft gives 0.5, 12 ft gives 1.5, 18 ft gives 3.0.
    for (auto [feet, z] : {std::pair{8.0, 0.5f}, {18.0, 3.0f}, {12.0, 1.5f}}) {
        store->setSeatingDistanceFt(feet);
        frame();
        expectNear(vec(row, "position"), {0, 0, z}, "row " + std::to_string(feet));
    }

    // Captured before hiding so that identity, not just count, can be compared after showing
    // again.
    const QList<QObject*> cones = scene.named(QStringLiteral("heightCone"));
    store->toggleAtmos();
    frame();
    EXPECT_FALSE(atmos->property("visible").toBool());
    store->toggleAtmos();
    frame();
    EXPECT_TRUE(atmos->property("visible").toBool());
    // QList equality compares the pointers in order, so the cones must be the same objects, not
    // rebuilt ones.
    EXPECT_EQ(scene.named(QStringLiteral("heightCone")), cones) << "the same four cones come back";

    struct Lights {
        bool blackout;
        float room;
        float glow;
    };
    // The store starts in blackout (0.24 / 0.76 on the first frame), so the first toggle turns the
    // lights on.
    for (const Lights& expected : {Lights{false, 0.98f, 0.42f}, Lights{true, 0.24f, 0.76f}}) {
        store->toggleBlackout();
        // Asserting the store's state first separates a toggle fault from a sync fault.
        ASSERT_EQ(store->blackoutMode(), expected.blackout);
        frame();
        EXPECT_FLOAT_EQ(sun->property("brightness").toFloat(), expected.room);
        EXPECT_FLOAT_EQ(glow->property("brightness").toFloat(), expected.glow);
        // In blackout the glow outshines the room light; with the lights on, the reverse.
        EXPECT_EQ(expected.glow > expected.room, expected.blackout);
    }
}

// The user's room as the QML scene shows it: the nodes read back where the plan puts them (x
// across, y from the screen wall as the scene's z, z up as the scene's y), and an edit moving
// the nodes it concerns and leaving the others as they were, the same objects.
TEST(SceneView, MyRoomStandsWhereThePlanPutsIt)
{
    // The plan panel model needs a defaults store, kept in a scratch directory for this test.
    korvana::testing::ScratchDirectory dir{"scene-my-room"};
    korvana::KorvanaLocalDefaultsStore defaults{dir / "defaults.sqlite3"};
    planner::Plan large;
    large.room = {11.0, 7.0, 3.4, 0.5};
    large.screen.diagonalIn = 160;
    large.seating.rows = 4;
    large.seating.seatsPerRow = 6;
    large.seating.seatWidthM = 0.9;
    large.seating.risersM = {0, 0.25, 0.5, 0.75};
    large.projector.lensHeightM = 3.1;
    // Runs once with the default plan and once with the larger four-row plan, each in its own
    // fixture.
    for (const planner::Plan& plan : {planner::Plan{}, large}) {
        SCOPED_TRACE(testing::Message() << plan.seating.rows << " x " << plan.seating.seatsPerRow);
        SceneFixture scene;
        ASSERT_NE(scene.root(), nullptr);
        CinequillPlanPanelModel model(defaults);
        ASSERT_TRUE(model.setPlan(plan));
        QObject* view = scene.view();
        // The model is set before myRoom is switched on, so the user's room is built from this
        // plan.
        view->setProperty("planModel", QVariant::fromValue<QObject*>(&model));
        view->setProperty("myRoom", true);
        // Flushing deferred deletions removes the showcase nodes before the slat check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(scene.named(QStringLiteral("slat")).isEmpty()) << "the showcase is gone";

        const auto W = static_cast<float>(plan.room.widthM);
        const auto L = static_cast<float>(plan.room.lengthM);
        const auto H = static_cast<float>(plan.room.heightM);
        // Plan x maps to scene x, plan height to scene y and plan distance from the screen wall to
        // scene z; the left wall's centre therefore sits at x 0, half height up and half the
        // length deep.
        QObject* left = scene.one(QStringLiteral("wall.left"));
        expectNear(vec(left, "scenePosition"), {0, H / 2, L / 2}, "left wall");
        // A unit panel stretched to the room's length and height.
        expectNear(vec(left, "scale"), {L, H, 1}, "left wall size");
        // The wall's local +Z maps onto +X, so it faces into the room.
        expectNear(left->property("rotation").value<QQuaternion>().rotatedVector({0, 0, 1}), {1, 0, 0}, "faces in");

        const auto& s = plan.seating;
        // Seat names are one-based row and seat numbers: the last seat exists and one past it does
        // not.
        EXPECT_EQ(scene.named(QStringLiteral("seat.%1.%2").arg(s.rows).arg(s.seatsPerRow)).size(), 1);
        EXPECT_TRUE(scene.named(QStringLiteral("seat.%1.%2").arg(s.rows).arg(s.seatsPerRow + 1)).isEmpty());
        for (int r = 1; r <= s.rows; ++r) {
            // The row's eye line in plan y, which becomes the scene's z.
            const auto eyeY = static_cast<float>(s.firstRowM + (r - 1) * s.rowPitchM);
            QObject* riser = scene.one(QStringLiteral("riser.%1").arg(r));
            EXPECT_NEAR(vec(riser, "scale").y(), s.risersM[r - 1], 1e-4);
            // The riser's front edge, its centre less half its depth, lies half a row pitch in
            // front of the eye line.
            EXPECT_NEAR(vec(riser, "scenePosition").z() - vec(riser, "scale").z() / 2, eyeY - s.rowPitchM / 2, 1e-4);
            // Only the two end seats are checked per row.
            for (int j : {1, s.seatsPerRow}) {
                QObject* seat = scene.one(QStringLiteral("seat.%1.%2").arg(r).arg(j));
                // Seats are centred across the room: with W = 11, six seats 0.9 wide, seat 1 is at
                // 5.5 + (1 − 3.5) × 0.9 = 3.25 and seat 6 at 7.75.
                const auto x = static_cast<float>(W / 2 + (j - (s.seatsPerRow + 1) / 2.0) * s.seatWidthM);
                expectNear(vec(seat, "scenePosition"), {x, static_cast<float>(s.risersM[r - 1]), eyeY}, "seat");
            }
        }

        // The listener is the primary row's eye: centred across, riser height plus upright eye
        // height, at that row's distance.
        const auto listener = QVector3D(W / 2, static_cast<float>(s.risersM[s.primaryRow - 1] + s.eyeUprightM),
                                        static_cast<float>(s.firstRowM + (s.primaryRow - 1) * s.rowPitchM));
        for (const planner::PlanSpeaker& speaker : planner::effectiveSpeakers(plan)) {
            const QString role = QString::fromLatin1(planner::roleName(speaker.role).data(),
                                                     static_cast<qsizetype>(planner::roleName(speaker.role).size()));
            QObject* cabinet = scene.one(QStringLiteral("speaker.") + role);
            // Plan (x, y, z) becomes scene (x, z, y).
            const QVector3D at(static_cast<float>(speaker.xM), static_cast<float>(speaker.zM), static_cast<float>(speaker.yM));
            expectNear(vec(cabinet, "scenePosition"), at, role.toStdString());
            // Each cabinet's local +Z must point from the cabinet to the listener.
            expectNear(cabinet->property("rotation").value<QQuaternion>().rotatedVector({0, 0, 1}), (listener - at).normalized(),
                       role.toStdString() + " aimed at the listener", 1e-3f);
        }

        const planner::PlanReport report = planner::computeReport(plan);
        // The lens sits centred across the room at the plan's lens height, the report's throw
        // distance from the screen wall.
        const QVector3D lens(W / 2, static_cast<float>(plan.projector.lensHeightM), static_cast<float>(report.projector.throwDistanceM));
        expectNear(vec(scene.one(QStringLiteral("projector")), "scenePosition"), lens, "projector", 1e-3f);
        const auto* beamShape = scene.one(QStringLiteral("beam"))->property("geometry").value<QObject*>();
        const QVector3D imageCentre(W / 2, static_cast<float>(plan.screen.bottomM + report.screen.heightM / 2), 0);
        // The beam geometry's image centre is relative to the lens, hence the subtraction.
        expectNear(vec(beamShape, "imageCentre"), imageCentre - lens, "the beam reaches the image", 1e-3f);
        EXPECT_NEAR(beamShape->property("imageWidth").toDouble(), report.screen.widthM, 1e-4);

        // The second row's riser goes up: only its riser and seats move; the first row's seats
        // and the speakers stay the same objects where they were.
        QObject* front = scene.one(QStringLiteral("seat.1.1"));
        const QVector3D frontAt = vec(front, "scenePosition");
        QObject* fl = scene.one(QStringLiteral("speaker.FL"));
        // The key's last part is one-based: it raises row 2, which the seat.2.1 and riser.2 checks
        // read as risersM[1]. s still refers to the unedited plan, so s.risersM[1] is the old
        // value.
        ASSERT_TRUE(model.setValue(QStringLiteral("seating.risersM.2"), s.risersM[1] + 0.2));
        // No deferred-delete flush is needed here: the same pointer proves the seat was kept, not
        // rebuilt.
        EXPECT_EQ(scene.one(QStringLiteral("seat.1.1")), front);
        expectNear(vec(front, "scenePosition"), frontAt, "first row unmoved");
        EXPECT_EQ(scene.one(QStringLiteral("speaker.FL")), fl);
        EXPECT_NEAR(vec(scene.one(QStringLiteral("seat.2.1")), "scenePosition").y(), s.risersM[1] + 0.2, 1e-4);
        EXPECT_NEAR(vec(scene.one(QStringLiteral("riser.2")), "scale").y(), s.risersM[1] + 0.2, 1e-4);

        // Back to the showcase: the user's room goes, the showcase's nodes come.
        view->setProperty("myRoom", false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(scene.named(QStringLiteral("seat.1.1")).isEmpty());
        EXPECT_EQ(scene.named(QStringLiteral("slat")).size(), 18);
    }
}

// A 0.4 × 1.2 × 0.4 m box as a self-contained glTF file, which the runtime loader reads.
const char kTowerGltf[] = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"tower"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],"buffers":[{"byteLength":168,"uri":"data:application/octet-stream;base64,zcxMvgAAAADNzEy+zcxMvgAAAADNzEw+zcxMvpqZmT/NzEy+zcxMvpqZmT/NzEw+zcxMPgAAAADNzEy+zcxMPgAAAADNzEw+zcxMPpqZmT/NzEy+zcxMPpqZmT/NzEw+AAABAAMAAAADAAIABAAGAAcABAAHAAUAAAAEAAUAAAAFAAEAAgADAAcAAgAHAAYAAAACAAYAAAAGAAQAAQAFAAcAAQAHAAMA"}],"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":72}],"accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[-0.2,0,-0.2],"max":[0.2,1.2,0.2]},{"bufferView":1,"componentType":5123,"count":36,"type":"SCALAR"}]})";

TEST(SceneView, PlacesModelFilesAndSkipsUnreadableOnes)
{
    // The application must exist before QStandardPaths and the fixture are used.
    korvana::testing::qtApplication<QGuiApplication>();
    // A data folder of this test's own: the other scene tests run at the same time and must
    // not see these files.
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    // On Linux the generic data location follows XDG_DATA_HOME, which points it into the temporary
    // folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .filePath(QStringLiteral("cinequill3d/FabAssets"));
    // Guards against the variable being ignored, which would write into a shared data folder.
    ASSERT_TRUE(folder.startsWith(dataHome.path()));
    ASSERT_TRUE(QDir().mkpath(folder));
    // An ASSERT inside this lambda only returns from the lambda, so a failed open is recorded
    // while the test goes on.
    auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(QStringLiteral("fab_cq_atmos_tower.gltf"), kTowerGltf);
    // Two broken files, one not parseable as glTF and one a truncated archive, check that
    // unreadable files are skipped.
    writeFile(QStringLiteral("fab_cq_laser_projector.gltf"), "{ this is not glTF");
    writeFile(QStringLiteral("fab_cq_recliner_row.usdz"), "PK\x03\x04 broken archive");

    // Created after the files are written so the build finds them.
    SceneFixture scene;
    ASSERT_NE(scene.root(), nullptr);
    const QList<QObject*> towers = scene.named(QStringLiteral("fab_cq_atmos_tower"));
    // One tower file yields two placed containers.
    ASSERT_EQ(towers.size(), 2);
    std::map<float, float> yawByX;
    for (QObject* tower : towers) {
        // Read off the GUI thread; this one (no normals) then by the full importer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tower->property("shown").toBool(); }, 60000));
        EXPECT_FALSE(tower->findChildren<QQuick3DObject*>().isEmpty()) << "the model's nodes sit in the container";
        // std::map sorts by x, so begin() is the left tower and rbegin() the right one.
        yawByX[vec(tower, "position").x()] = vec(tower, "eulerRotation").y();
        EXPECT_FLOAT_EQ(vec(tower, "position").y(), 0.0f);
        EXPECT_FLOAT_EQ(vec(tower, "position").z(), -3.05f);
    }
    ASSERT_EQ(yawByX.size(), 2u);
    // The towers mirror each other: x ±2.18, yawed +0.22 and −0.22 rad.
    EXPECT_FLOAT_EQ(yawByX.begin()->first, -2.18f);
    EXPECT_NEAR(yawByX.begin()->second, qRadiansToDegrees(0.22f), 1e-4f);
    EXPECT_FLOAT_EQ(yawByX.rbegin()->first, 2.18f);
    EXPECT_NEAR(yawByX.rbegin()->second, -qRadiansToDegrees(0.22f), 1e-4f);

    // The broken files are skipped: their containers stay empty, and the rest of the room
    // stands as without them.
    for (const char* name : {"fab_cq_laser_projector", "fab_cq_recliner_row"}) {
        QObject* container = scene.one(QLatin1String(name));
        ASSERT_TRUE(container);
        // Waits up to 60 s for status 3 before checking that nothing was shown.
        EXPECT_TRUE(QTest::qWaitFor([&] { return container->property("status").toInt() == 3; }, 60000)) << name;
        EXPECT_FALSE(container->property("shown").toBool()) << name;
        // findChildren searches the whole subtree, so no model node may sit anywhere under the
        // container.
        for (const QObject* node : container->findChildren<QObject*>())
            EXPECT_FALSE(node->inherits("QQuick3DModel")) << name;
    }
    // The procedural parts are still built alongside the failed containers.
    EXPECT_EQ(scene.named(QStringLiteral("footrest")).size(), 3);
    EXPECT_EQ(scene.named(QStringLiteral("laserCone")).size(), 1);
}

// The name of an enumeration property's current value, e.g. "Underlay".
std::string enumKey(const QObject* object, const char* property)
{
    // An unknown property name gives index -1 and an invalid QMetaProperty, whose enumerator finds
    // no key.
    const QMetaObject* meta = object->metaObject();
    const QMetaProperty p = meta->property(meta->indexOfProperty(property));
    const char* key = p.enumerator().valueToKey(object->property(property).toInt());
    // A value with no matching key yields "?" instead of a null string.
    return key ? key : "?";
}

// A software rasteriser draws the room straight into the window, without multisampling,
// shadows or wall mipmaps; a GPU gets its own multisampled target, shadows and mipmaps. The
// quality may be decided after the room is built (the window's content is built while the
// driver loads), and the room follows it either way.
TEST(SceneView, RenderQualityFollowsTheRenderer)
{
    // Two renderer names; the cases below compare the decided name against the software one to
    // tell which settings are expected.
    const QString software = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    const QString gpu = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    struct Case {
        QString builtWith;
        QString decided;
    };
    // Cases: decided alike before and after the build for each renderer, undecided at build then
    // software, and software at build then GPU.
    for (const Case& c : {Case{software, software}, Case{gpu, gpu}, Case{QString(), software}, Case{software, gpu}}) {
        SCOPED_TRACE((c.builtWith + QStringLiteral(" then ") + c.decided).toStdString());
        // RenderQuality is global, so it is set before the fixture to control how the room is
        // built.
        RenderQuality::configure(c.builtWith);
        SceneFixture scene;
        ASSERT_TRUE(scene.root());
        // Reconfiguring after the build checks that the existing room follows the new decision.
        RenderQuality::configure(c.decided);
        const bool soft = c.decided == software;
        const auto* view3D = scene.view()->property("view3D").value<QObject*>();
        ASSERT_TRUE(view3D);
        // Software draws straight into the window (Underlay); a GPU renders offscreen.
        EXPECT_EQ(enumKey(view3D, "renderMode"), soft ? "Underlay" : "Offscreen");
        const auto* environment = view3D->property("environment").value<QObject*>();
        EXPECT_EQ(enumKey(environment, "antialiasingMode"), soft ? "NoAA" : "MSAA");
        EXPECT_EQ(scene.one(QStringLiteral("roomLight"))->property("castsShadow").toBool(), !soft);
        // The wall material is read from the view's own property, and each of its three maps is
        // checked.
        const auto* wall = scene.view()->property("wallMaterial").value<QObject*>();
        for (const char* map : {"baseColorMap", "normalMap", "roughnessMap"}) {
            const auto* texture = wall->property(map).value<QObject*>();
            ASSERT_TRUE(texture) << map;
            EXPECT_EQ(texture->property("generateMipmaps").toBool(), !soft) << map;
            EXPECT_EQ(enumKey(texture, "mipFilter"), soft ? "None" : "Linear") << map;
        }
    }
    // Resets the global quality so later tests do not inherit the last case's renderer.
    RenderQuality::configure({});
}

}  // namespace
}  // namespace cinequill
