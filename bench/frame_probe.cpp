// SPDX-License-Identifier: GPL-3.0-or-later
//
// frame_probe: opens either the real Cinequill 3D window (the same start-up as the program) or
// a minimal Qt Quick 3D window with one cube and one light, at 960 × 680, and prints
//   loaded_monotonic=<CLOCK_MONOTONIC seconds when the window and all its items exist>
//   first_frame_monotonic=<CLOCK_MONOTONIC seconds at the first swapped frame>
//   fps=<frames swapped per second over the measuring period>   (with --seconds N)
//   cpu_ms_per_frame=<processor time of all the process's threads per frame, same period>
//   longest_frame_ms=<the longest gap between two swapped frames, same period>
//   frames_over_16_7_ms=<how many gaps were longer than a 60 Hz frame>
// so a script can compare start-up time and frame rate of the two in one run.
//
// With --still the camera stays put (the room is left alone, as when nobody touches it), and
// --toggle-recliners MS folds or unfolds the recliners every MS milliseconds, so the footrests'
// spring keeps moving; cpu_percent= then tells the process's processor use over the period, in
// percent of one core. --warmup S sets the time before the counting starts (2 s).
//
// With --plan-drag the Plan panel is open and its upright eye height spin box steps one value per
// frame across its whole range and back, as a drag would, so the counts include the panel's edit,
// report and redraw.
//
// --room showcase|my starts in that room, as a user who chose it before; --plan FILE starts with
// that plan document as the saved plan; --sit ROW,SEAT sits in that seat of the user's room;
// --size WxH sizes the window (960x680).
//
// To find where a frame goes, --hide NAME,... hides every object of those names (the room's
// nodes, lights, models) and --set NAME.PROPERTY=VALUE sets a property on them before the first
// frame; --screenshot FILE saves the window as drawn at the end, for comparing the look of two
// builds (with --still, both show the same view).
//
//   frame_probe app|cube [--quality auto|full|software] [--seconds N] [--warmup S] [--still]
//               [--toggle-recliners MS] [--plan-drag] [--hide NAMES] [--set NAME.PROP=VALUE]
//               [--screenshot FILE] [--room showcase|my] [--plan FILE] [--sit ROW,SEAT] [--size WxH]
#include "planner_panel/plan_panel_model.h"
#include "scene/render_quality.h"
#include "scene/room_choice.h"
#include "shell/app_startup.h"
#include "symbols/symbol_font_setup.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QQuickStyle>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVector3D>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <string>

#include "shell/qml_modules.h"

namespace {

const char kCubeQml[] = R"(
import QtQuick
import QtQuick3D
Window {
    visible: true
    width: 960; height: 680
    title: "cube"
    View3D {
        anchors.fill: parent
        environment: SceneEnvironment { backgroundMode: SceneEnvironment.Color; clearColor: "#0d0f1a" }
        PerspectiveCamera { position: Qt.vector3d(0, 150, 400); eulerRotation.x: -20 }
        DirectionalLight { eulerRotation.x: -40 }
        Model {
            source: "#Cube"
            materials: PrincipledMaterial { baseColor: "#4080ff" }
            NumberAnimation on eulerRotation.y { from: 0; to: 360; duration: 4000; loops: Animation.Infinite }
        }
    }
})";

// Processor time (user and system) of every thread of the process so far, in milliseconds.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) * 1e-3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double monotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The item with that object name in the visual tree under `item`.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    std::string mode = argc > 1 ? argv[1] : "app";
    std::string quality = "auto";
    double seconds = 0.0;
    double warmup = 2.0;
    bool still = false;
    bool planDrag = false;
    int toggleMs = 0;
    QStringList hidden;
    QStringList settings;
    QString screenshot;
    std::string room;
    std::string planFile;
    std::string sitAt;
    QSize size(960, 680);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--still") == 0)
            still = true;
        else if (std::strcmp(argv[i], "--plan-drag") == 0)
            planDrag = true;
        else if (i + 1 >= argc)
            break;
        else if (std::strcmp(argv[i], "--quality") == 0)
            quality = argv[++i];
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::stod(argv[++i]);
        else if (std::strcmp(argv[i], "--warmup") == 0)
            warmup = std::stod(argv[++i]);
        else if (std::strcmp(argv[i], "--toggle-recliners") == 0)
            toggleMs = std::stoi(argv[++i]);
        else if (std::strcmp(argv[i], "--hide") == 0)
            hidden = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        else if (std::strcmp(argv[i], "--room") == 0)
            room = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0) {
            const QStringList wh = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char('x'));
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (std::strcmp(argv[i], "--sit") == 0)
            sitAt = argv[++i];
        else if (std::strcmp(argv[i], "--plan") == 0)
            planFile = argv[++i];
        else if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--set") == 0)
            settings << QString::fromLocal8Bit(argv[++i]);
    }

    // The app's own font set-up comes before its application object, as in its main().
    if (mode == "app")
        korvana::preferTrueTypeSymbolFont();
    QGuiApplication app(argc, argv);
    if (mode == "app" && (!room.empty() || !planFile.empty())) {
        // As a user who chose that room, or saved that plan, before: both are read at start.
        QGuiApplication::setApplicationName(QStringLiteral("cinequill3d"));
        QGuiApplication::setOrganizationName(QStringLiteral("korvana"));
        auto& defaults = korvana::KorvanaLocalDefaultsStore::shared();
        if (!room.empty())
            defaults.setData(cinequill::RoomChoice::kDefaultsKey, room == "my" ? "myRoom" : "showcase");
        if (!planFile.empty()) {
            QFile file(QString::fromStdString(planFile));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", planFile.c_str());
                return 1;
            }
            defaults.setData(cinequill::CinequillPlanPanelModel::kDefaultsKey, file.readAll().toStdString());
        }
    }
    QQmlApplicationEngine engine;
    std::unique_ptr<QQuickWindow> appWindow;  // gone before the engine
    if (mode == "app") {
        QGuiApplication::setApplicationName(QStringLiteral("cinequill3d"));
        QGuiApplication::setOrganizationName(QStringLiteral("korvana"));
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        cinequill::prepareGraphics();
        QString forcedRenderer;
        if (quality == "full")
            forcedRenderer = QStringLiteral("forced full quality");
        else if (quality == "software")
            forcedRenderer = QStringLiteral("llvmpipe (forced)");
        appWindow = cinequill::loadMainWindow(engine, forcedRenderer);
    } else {
        QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
        engine.loadData(kCubeQml);
    }
    // The window exists with all its items; what follows to the first frame is the renderer's.
    std::printf("loaded_monotonic=%.6f\n", monotonicSeconds());
    auto* window = appWindow ? appWindow.get()
                             : engine.rootObjects().isEmpty() ? nullptr
                                                              : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    window->resize(size);
    // Seated once the room is on screen, as a user sits down after seeing it.
    const auto sit = [window, sitAt] {
        QObject* sceneView = window->findChild<QObject*>(QStringLiteral("sceneView"));
        QVariant seated;
        const QStringList place = QString::fromStdString(sitAt).split(QLatin1Char(','));
        if (!sceneView || place.size() != 2
            || !QMetaObject::invokeMethod(sceneView, "sitAt", Q_RETURN_ARG(QVariant, seated), Q_ARG(QVariant, place[0].toInt()),
                                          Q_ARG(QVariant, place[1].toInt()))
            || !seated.toBool()) {
            std::fprintf(stderr, "cannot sit in row,seat %s\n", sitAt.c_str());
            QCoreApplication::exit(1);
        }
    };
    auto named = [window](const QString& name) {
        QList<QObject*> objects = window->findChildren<QObject*>(name);
        if (auto* view = window->findChild<QObject*>(QStringLiteral("view3D")))
            if (auto* scene = view->property("scene").value<QObject*>())
                objects += scene->findChildren<QObject*>(name);
        if (objects.isEmpty())
            std::fprintf(stderr, "nothing named %s\n", qPrintable(name));
        return objects;
    };
    for (const QString& name : hidden)
        for (QObject* object : named(name))
            object->setProperty("visible", false);
    for (const QString& setting : settings) {
        const QString target = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        for (QObject* object : named(target.section(QLatin1Char('.'), 0, 0)))
            object->setProperty(target.section(QLatin1Char('.'), 1).toUtf8().constData(), value);
    }
    // Keep the 3D content changing every frame, as while the user orbits the room, so every
    // counted frame renders the scene anew (an unchanged View3D only recomposes its last image).
    QObject* orbit = still ? nullptr : window->findChild<QObject*>(QStringLiteral("cameraOrigin"));
    if (orbit) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, orbit,
            [orbit] {
                auto rotation = orbit->property("eulerRotation").value<QVector3D>();
                rotation.setY(rotation.y() + 0.25f);
                orbit->setProperty("eulerRotation", rotation);
            },
            Qt::QueuedConnection);
    }

    auto* store = window->findChild<cinequill::CinequillStore*>();
    QTimer toggler;
    if (store && toggleMs > 0) {
        QObject::connect(&toggler, &QTimer::timeout, store, &cinequill::CinequillStore::toggleRecliners);
        toggler.start(toggleMs);
    }

    if (planDrag) {
        QObject* panel = window->findChild<QObject*>(QStringLiteral("planPanel"));
        if (!panel) {
            std::fprintf(stderr, "no Plan panel in this window\n");
            return 1;
        }
        panel->setProperty("open", true);
        auto direction = std::make_shared<int>(1);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window, direction] {
                // The panel's controls are built once it shows; Repeater delegates are found as
                // items, not as QObject children.
                QQuickItem* box = findItem(window->contentItem(), QStringLiteral("plan:seating.eyeUprightM"));
                if (!box)
                    return;
                const int from = box->property("from").toInt();
                const int to = box->property("to").toInt();
                const int before = box->property("value").toInt();
                const int value = std::clamp(before + *direction, from, to);
                box->setProperty("value", value);
                // At either end, or where the plan refuses the value, turn round.
                if (box->property("value").toInt() == before)
                    *direction = -*direction;
            },
            Qt::QueuedConnection);
    }

    std::atomic<int> frames{0};
    QElapsedTimer clock;
    double cpuAtStart = 0.0;
    // The longest gap between two swapped frames while counting, and how many gaps were longer
    // than a 60 Hz frame (16.7 ms). Written on the thread that swaps, read once at the end.
    std::atomic<bool> counting{false};
    std::atomic<double> lastSwap{0.0};
    std::atomic<double> longestGap{0.0};
    std::atomic<int> slowFrames{0};
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const double now = monotonicSeconds();
            const double previous = lastSwap.exchange(now);
            if (counting && previous > 0.0) {
                const double gap = now - previous;
                if (gap > longestGap)
                    longestGap = gap;
                if (gap > 1.0 / 60.0)
                    ++slowFrames;
            }
            if (frames++ == 0) {
                std::printf("first_frame_monotonic=%.6f\n", monotonicSeconds());
                std::fflush(stdout);
                if (!sitAt.empty())
                    QMetaObject::invokeMethod(window, sit, Qt::QueuedConnection);
                // frameSwapped may come from the render thread: continue on the main thread.
                QMetaObject::invokeMethod(
                    window,
                    [&] {
                        if (seconds <= 0.0) {
                            if (!screenshot.isEmpty())
                                window->grabWindow().save(screenshot);
                            QCoreApplication::quit();
                            return;
                        }
                        // Warm up, then count.
                        QTimer::singleShot(static_cast<int>(warmup * 1000), window, [&] {
                            frames = 1;
                            clock.start();
                            cpuAtStart = processCpuMs();
                            lastSwap = 0.0;
                            counting = true;
                            QTimer::singleShot(static_cast<int>(seconds * 1000), window, [&] {
                                const double counted = static_cast<double>(frames - 1);
                                const double cpuMs = processCpuMs() - cpuAtStart;
                                const double elapsedMs = static_cast<double>(clock.elapsed());
                                std::printf("fps=%.1f\n", counted / (elapsedMs / 1000.0));
                                if (counted > 0)
                                    std::printf("cpu_ms_per_frame=%.2f\n", cpuMs / counted);
                                std::printf("cpu_percent=%.2f\n", 100.0 * cpuMs / elapsedMs);
                                counting = false;
                                std::printf("longest_frame_ms=%.1f\n", longestGap * 1000.0);
                                std::printf("frames_over_16_7_ms=%d\n", slowFrames.load());
                                std::fflush(stdout);
                                if (!screenshot.isEmpty())
                                    window->grabWindow().save(screenshot);
                                QCoreApplication::quit();
                            });
                        });
                    },
                    Qt::QueuedConnection);
            }
        },
        Qt::DirectConnection);
    return QGuiApplication::exec();
}
