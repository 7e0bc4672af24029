// SPDX-License-Identifier: GPL-3.0-or-later
// Main-thread cost of one frame of the live room: the store's step and syncVisuals onto the
// nodes of the real scene (built without a window, so only the main thread's share counts).
#include "core/testing/qt_application.h"
#include "scene/scene_coordinator.h"
#include "theater/cinequill_store.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)

static void BM_FrameStepAndSync(benchmark::State& state)
{
    korvana::testing::qtApplication<QGuiApplication>();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Cinequill.Scene
        import Cinequill.Theater
        Item {
            property alias view: sceneView
            CinequillStore { id: theaterStore }
            CinequillSceneView { id: sceneView; store: theaterStore }
        })",
                      QUrl(QStringLiteral("qrc:/scene_bench.qml")));
    std::unique_ptr<QObject> root(component.create());
    if (!root) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    auto* coordinator = root->property("view").value<QObject*>()->property("coordinator").value<cinequill::Coordinator*>();
    auto* store = coordinator->store();
    double time = 1000.0;
    long frames = 0;
    for (auto _ : state) {
        coordinator->processFrame(time += 1.0 / 60.0);
        // Keep the footrests moving so every frame writes new values.
        if (++frames % 90 == 0) {
            state.PauseTiming();
            store->toggleRecliners();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FrameStepAndSync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
