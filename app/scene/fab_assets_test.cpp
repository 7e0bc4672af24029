// SPDX-License-Identifier: GPL-3.0-or-later
// The furniture models the build writes (tools/fab_assets): each loads as a scene of top-level
// nodes and stands where the room puts it; the room with all of them renders, shows them, and
// stops drawing once nothing moves. Hostile model files leave the room showing without them.
#include "core/testing/qt_application.h"
#include "scene/render_quality.h"
#include "scene/scene_coordinator.h"
#include "theater/cinequill_store.h"

#include <cmath>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuick3D>
#include <QQuick3DObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVector3D>
#include <QtQml/qqmlextensionplugin.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)

namespace cinequill {
namespace {

const char* const kModels[] = {"fab_cq_atmos_tower", "fab_cq_laser_projector", "fab_cq_recliner_row"};

QString modelPath(const char* name)
{
    return QDir(QStringLiteral(CINEQUILL_FAB_ASSETS_DIR)).filePath(QLatin1String(name) + QStringLiteral(".glb"));
}

// What a glTF binary file declares about its meshes: the box around every position (the
// accessors' min and max, which the format requires) and the number of triangles.
struct GlbSummary {
    QVector3D minimum{1e9f, 1e9f, 1e9f};
    QVector3D maximum{-1e9f, -1e9f, -1e9f};
    qint64 triangles = 0;
};

std::optional<GlbSummary> summarise(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto word = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 20 || !bytes.startsWith("glTF") || word(4) != 2 || word(8) != static_cast<quint32>(bytes.size())
        || bytes.mid(16, 4) != "JSON")
        return std::nullopt;
    const QJsonObject document = QJsonDocument::fromJson(bytes.mid(20, word(12))).object();
    const QJsonArray accessors = document.value(QStringLiteral("accessors")).toArray();
    GlbSummary summary;
    for (const QJsonValue mesh : document.value(QStringLiteral("meshes")).toArray()) {
        for (const QJsonValue primitive : mesh.toObject().value(QStringLiteral("primitives")).toArray()) {
            const QJsonObject p = primitive.toObject();
            const QJsonObject position =
                accessors.at(p.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("POSITION")).toInt())
                    .toObject();
            const QJsonArray min = position.value(QStringLiteral("min")).toArray();
            const QJsonArray max = position.value(QStringLiteral("max")).toArray();
            for (int k = 0; k < 3; ++k) {
                summary.minimum[k] = std::min(summary.minimum[k], static_cast<float>(min.at(k).toDouble(1e9)));
                summary.maximum[k] = std::max(summary.maximum[k], static_cast<float>(max.at(k).toDouble(-1e9)));
            }
            summary.triangles +=
                accessors.at(p.value(QStringLiteral("indices")).toInt()).toObject().value(QStringLiteral("count")).toInteger() / 3;
        }
    }
    return summary;
}

TEST(FabAssets, EachModelLoadsAndStandsWhereTheRoomPutsIt)
{
    korvana::testing::qtApplication<QGuiApplication>();
    struct Case {
        const char* name;
        int meshes;  // one per material
        // In the model's own frame, metres.
        float minY, maxY;  // lowest and highest point
        float halfWidth;   // reach along x either side of the origin
        float minZ, maxZ;
        qint64 maxTriangles;  // light enough for a software rasteriser, the times it stands
    };
    const Case cases[] = {
        // Stands on the floor at its origin, narrower than the gap beside the screen.
        {"fab_cq_atmos_tower", 3, 0.0f, 1.27f, 0.18f, -0.22f, 0.22f, 8000},
        // Hung at its centre, its mount reaching the ceiling 0.25 m above; the lens faces -z.
        {"fab_cq_laser_projector", 4, -0.11f, 0.26f, 0.26f, -0.30f, 0.23f, 8000},
        // On the floor; three seats 0.88 m apart between four arm rests, all behind the
        // footrests' back face (z = -0.28).
        {"fab_cq_recliner_row", 3, 0.0f, 1.17f, 1.44f, -0.28f, 0.60f, 8000},
        // One of them over half an arm rest each side: 0.88 m wide, so seats side by side meet;
        // a room of 4 rows of 6 holds 24.
        {"fab_cq_recliner", 3, 0.0f, 1.17f, 0.44f, -0.28f, 0.60f, 1000},
    };
    QQmlEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
            import QtQuick
            import QtQuick3D
            import QtQuick3D.AssetUtils
            View3D {
                readonly property alias loader: loader
                RuntimeLoader { id: loader; source: "%1" }
            })")
                              .arg(QUrl::fromLocalFile(modelPath(c.name)).toString())
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        auto* loader = view->property("loader").value<QQuick3DObject*>();
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->property("status").toInt(), 1) << loader->property("errorString").toString().toStdString();
        EXPECT_FALSE(loader->childItems().isEmpty()) << "top-level nodes to move under a container";
        int models = 0;
        for (const QObject* node : loader->findChildren<QQuick3DObject*>())
            models += node->inherits("QQuick3DModel");
        EXPECT_EQ(models, c.meshes);

        const std::optional<GlbSummary> summary = summarise(modelPath(c.name));
        ASSERT_TRUE(summary);
        EXPECT_GT(summary->triangles, 500);
        EXPECT_LT(summary->triangles, c.maxTriangles) << "light enough for a software rasteriser";
        constexpr float kTolerance = 0.02f;
        EXPECT_NEAR(summary->minimum.y(), c.minY, kTolerance);
        EXPECT_NEAR(summary->maximum.y(), c.maxY, kTolerance);
        EXPECT_NEAR(summary->minimum.x(), -c.halfWidth, kTolerance);
        EXPECT_NEAR(summary->maximum.x(), c.halfWidth, kTolerance);
        EXPECT_GE(summary->minimum.z(), c.minZ - 0.005f);
        EXPECT_NEAR(summary->minimum.z(), c.minZ, kTolerance);
        EXPECT_NEAR(summary->maximum.z(), c.maxZ, kTolerance);
    }
}

// The room in a real window, drawn by the machine's OpenGL (Mesa's software rasteriser on the
// test X server), with its data folder holding either the models or nothing.
class RoomWindow {
public:
    // fill, when given, puts files of its own in the user's model folder.
    explicit RoomWindow(bool withModels, const std::function<void(const QString& folder)>& fill = {})
    {
        m_dataHome = std::make_unique<QTemporaryDir>();
        const QString folder = m_dataHome->filePath(QStringLiteral("cinequill3d/FabAssets"));
        QDir().mkpath(folder);
        if (withModels) {
            for (const char* name : kModels)
                QFile::copy(modelPath(name), QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".glb")));
        }
        if (fill)
            fill(folder);
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome->path()));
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
                CinequillStore { id: theaterStore }
                CinequillSceneView { id: sceneView; anchors.fill: parent; store: theaterStore }
            })",
                          QUrl(QStringLiteral("qrc:/fab_assets_test.qml")));
        m_frames = std::make_unique<QSignalSpy>(&m_window, &QQuickWindow::frameSwapped);
        m_window.resize(480, 340);
        m_root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_root) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        m_root->setParentItem(m_window.contentItem());
        m_window.show();
    }
    // Hidden first: hiding waits for the render thread to finish the frame it may be drawing
    // (a click or a property set just before asks for one), which reads the room's materials and
    // nodes; deleting them under it crashes Qt Quick 3D's renderer.
    ~RoomWindow()
    {
        m_window.hide();
        m_root.reset();
    }

    QQuickWindow& window() { return m_window; }
    QQuickItem* root() const { return m_root.get(); }
    QSignalSpy& frames() { return *m_frames; }
    CinequillStore* store() const { return m_root->property("store").value<CinequillStore*>(); }
    QObject* view() const { return m_root->property("view").value<QObject*>(); }

    // Waits until no frame has come for `quiet` ms; false when frames still come after `limit`.
    // The limit only ends a failing wait: on a loaded machine under the sanitizers one frame can
    // take a second, so it is far beyond what a sleeping room needs.
    bool waitForSleep(int quiet = 700, int limit = 300000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limit) {
            m_frames->clear();
            QTest::qWait(quiet);
            if (m_frames->isEmpty())
                return true;
        }
        return false;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dataHome;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QSignalSpy> m_frames;
    std::unique_ptr<QQuickItem> m_root;
};

class RoomRender : public ::testing::Test {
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

// Share of the pixels of two pictures of the same size that differ visibly.
double differingShare(const QImage& a, const QImage& b)
{
    qsizetype differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            differing += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24;
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.width() * a.height());
}

TEST_F(RoomRender, ShowsTheModelsOverTheRoomsBackground)
{
    QImage pictures[2];
    for (const bool withModels : {false, true}) {
        SCOPED_TRACE(withModels ? "with models" : "without models");
        RoomWindow room(withModels);
        ASSERT_TRUE(room.root());
        // The models are read off the GUI thread and come into the room once read.
        for (const char* name : kModels) {
            const QList<QObject*> containers = room.view()->findChildren<QObject*>(QLatin1String(name));
            const qsizetype expected = !withModels ? 0 : QLatin1String(name) == QLatin1String(kModels[0]) ? 2 : 1;
            EXPECT_EQ(containers.size(), expected) << name;
            for (const QObject* container : containers) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return container->property("shown").toBool(); }, 60000)) << name;
                int models = 0;
                for (const QObject* node : container->findChildren<QObject*>())
                    models += node->inherits("QQuick3DModel");
                EXPECT_GE(models, 3) << name << ": a model per material";
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room.frames().isEmpty(); }, 60000)) << "the first frame";
        pictures[withModels] = room.window().grabWindow();
        ASSERT_FALSE(pictures[withModels].isNull());
        // The top right corner looks past the room (no right wall, no ceiling) into its
        // background, whichever way the renderer draws the room into the window.
        const QColor corner = pictures[withModels].pixelColor(pictures[withModels].width() - 2, 1);
        EXPECT_NEAR(corner.redF(), 0.05, 0.006);
        EXPECT_NEAR(corner.greenF(), 0.06, 0.006);
        EXPECT_NEAR(corner.blueF(), 0.10, 0.006);
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_GT(differingShare(pictures[0], pictures[1]), 0.02) << "the towers, projector and seats show";
}

// The room reads its own models directly; Qt's importer reads any other model file. Both must
// draw a model the same: same shape, place and materials.
TEST_F(RoomRender, ModelsLookTheSameReadDirectlyOrByTheImporter)
{
    for (const char* name : kModels) {
        SCOPED_TRACE(name);
        QImage pictures[2];
        for (const bool direct : {false, true}) {
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData(QStringLiteral(R"(
                import QtQuick
                import QtQuick3D
                import QtQuick3D.AssetUtils
                import Cinequill.Scene
                Item {
                    width: 320; height: 320
                    View3D {
                        anchors.fill: parent
                        camera: camera
                        environment: SceneEnvironment { clearColor: "black"; backgroundMode: SceneEnvironment.Color }
                        PerspectiveCamera { id: camera; position: Qt.vector3d(0, 0.6, 3.2); clipNear: 0.1; clipFar: 100 }
                        DirectionalLight { eulerRotation: Qt.vector3d(-30, 25, 0); brightness: 1.5 }
                        PointLight { position: Qt.vector3d(-1, 1.5, 2); brightness: 1.0 }
                        Node { position: Qt.vector3d(0, %2, 0); %1 { objectName: "model"; source: "%3" } }
                    }
                })")
                                  .arg(direct ? QStringLiteral("FabModel") : QStringLiteral("RuntimeLoader"))
                                  .arg(QLatin1String(name) == QLatin1String("fab_cq_laser_projector") ? 0.9 : 0.0)
                                  .arg(QUrl::fromLocalFile(modelPath(name)).toString())
                                  .toUtf8(),
                              QUrl(QStringLiteral("qrc:/fab_model_compare_test.qml")));
            QQuickWindow window;
            window.setColor(Qt::black);
            window.resize(320, 320);
            std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.create()));
            ASSERT_TRUE(view) << component.errorString().toStdString();
            view->setParentItem(window.contentItem());
            auto* model = view->findChild<QObject*>(QStringLiteral("model"));
            ASSERT_TRUE(model);
            // The importer reads while it is made; the room's own reader on a worker thread.
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->property("status").toInt() == 1; }, 60000));
            // Counted as they are swapped: two frames in a row can leave a signal spy's second
            // wait ending at once, with no new frame.
            std::atomic<int> swapped{0};
            QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++swapped; }, Qt::DirectConnection);
            window.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return swapped.load() > 0; }, 60000));
            const int shown = swapped.load();
            window.update();
            ASSERT_TRUE(QTest::qWaitFor([&] { return swapped.load() > shown; }, 60000));
            pictures[direct] = window.grabWindow();
            ASSERT_FALSE(pictures[direct].isNull());
        }
        const QImage empty = [&] {
            QImage image(pictures[0].size(), pictures[0].format());
            image.fill(Qt::black);
            return image;
        }();
        EXPECT_GT(differingShare(pictures[0], empty), 0.005) << "the model shows";
        EXPECT_LT(differingShare(pictures[0], pictures[1]), 0.002);
    }
}

// Model files made to hang, exhaust or crash a reader (a buffer that is a FIFO, a file of a
// terabyte, 50,000 nested nodes) in the user's folder: the room shows all the same, without
// them, and each is reported unreadable.
TEST_F(RoomRender, ShowsTheRoomWhateverTheModelFolderHolds)
{
    RoomWindow room(false, [](const QString& folder) {
        QFile tower(QDir(folder).filePath(QStringLiteral("fab_cq_atmos_tower.gltf")));
        ASSERT_TRUE(tower.open(QIODevice::WriteOnly));
        tower.write(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"pipe.bin"}]})");
        tower.close();
        ASSERT_EQ(::mkfifo(QFile::encodeName(QDir(folder).filePath(QStringLiteral("pipe.bin"))).constData(), 0600), 0);

        QFile projector(QDir(folder).filePath(QStringLiteral("fab_cq_laser_projector.glb")));
        ASSERT_TRUE(projector.open(QIODevice::WriteOnly));
        projector.write(QByteArray("glTF\x02\0\0\0\0\0\0\0", 12));
        ASSERT_TRUE(projector.resize(qint64{1} << 40));  // sparse: no disk taken

        QJsonArray nodes;
        for (int k = 0; k + 1 < 50000; ++k)
            nodes.append(QJsonObject{{QStringLiteral("children"), QJsonArray{k + 1}}});
        nodes.append(QJsonObject{});
        QFile row(QDir(folder).filePath(QStringLiteral("fab_cq_recliner_row.gltf")));
        ASSERT_TRUE(row.open(QIODevice::WriteOnly));
        row.write(QJsonDocument(QJsonObject{{QStringLiteral("asset"), QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0")}}},
                                            {QStringLiteral("scenes"), QJsonArray{QJsonObject{{QStringLiteral("nodes"), QJsonArray{0}}}}},
                                            {QStringLiteral("nodes"), nodes}})
                      .toJson(QJsonDocument::Compact));
    });
    ASSERT_TRUE(room.root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !room.frames().isEmpty(); }, 60000)) << "the first frame";
    for (const char* name : kModels) {
        const QList<QObject*> containers = room.view()->findChildren<QObject*>(QLatin1String(name));
        EXPECT_FALSE(containers.isEmpty()) << name;
        for (const QObject* container : containers) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return container->property("status").toInt() == 3; }, 60000))
                << name << " is unreadable";
            EXPECT_FALSE(container->property("shown").toBool()) << name;
            EXPECT_FALSE(container->property("errorString").toString().isEmpty()) << name;
        }
    }
    EXPECT_EQ(room.view()->findChildren<QObject*>(QStringLiteral("footrest")).size(), 3) << "the room's own seats stand";
}

TEST_F(RoomRender, DrawsOnlyWhileThePictureCanChange)
{
    RoomWindow room(true);
    ASSERT_TRUE(room.root());
    ASSERT_TRUE(room.frames().wait(60000)) << "the first frame";
    EXPECT_TRUE(room.waitForSleep()) << "an unchanging room stops drawing";

    // The footrests fold: frames come until they rest, stepping the spring all the way.
    auto* coordinator = room.view()->property("coordinator").value<Coordinator*>();
    ASSERT_TRUE(coordinator);
    QSignalSpy processed(coordinator, &Coordinator::frameProcessed);
    room.store()->toggleRecliners();
    // Frames come as long as the spring moves, however slowly they are drawn; a slow frame is
    // not yet the room asleep.
    QElapsedTimer folding;
    folding.start();
    while (std::abs(room.store()->reclinerSpring().angleRad) > 1e-3f && folding.elapsed() < 300000)
        processed.wait(1000);
    EXPECT_TRUE(room.waitForSleep()) << "the room sleeps again once the footrests rest";
    EXPECT_GT(processed.size(), 10) << "the spring moved over many frames";
    EXPECT_NEAR(room.store()->reclinerSpring().angleRad, 0.0f, 1e-3f);

    // A store change that moves nothing still brings its one frame.
    processed.clear();
    room.store()->toggleBlackout();
    EXPECT_TRUE(processed.wait(60000)) << "a frame for the change";
    EXPECT_TRUE(room.waitForSleep());
}

}  // namespace
}  // namespace cinequill
