// SPDX-License-Identifier: GPL-3.0-or-later
//
// What one step of a spin-box drag costs in the Plan panel, on the main thread: the edit
// (validation, report, the panel's rows, the store link) and the repaint of both to-scale
// drawings. A drag sweeps the row pitch across its range one step per iteration; one frame at
// 60 Hz is 16.7 ms.
#include "core/testing/scratch_directory.h"
#include "planner_panel/plan_drawing.h"
#include "planner_panel/plan_panel_model.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

using cinequill::CinequillPlanDrawing;
using cinequill::CinequillPlanPanelModel;

struct Fixture {
    korvana::testing::ScratchDirectory dir{"plan-panel-bench"};
    korvana::KorvanaLocalDefaultsStore defaults{dir / "defaults.sqlite3"};
    cinequill::CinequillStore store;
    CinequillPlanPanelModel model{defaults};
    Fixture()
    {
        model.setStore(&store);
        model.setMetric(true);
        model.setValue(QStringLiteral("seating.rows"), 3);
        model.setValue(QStringLiteral("seating.seatsPerRow"), 6);
        model.setValue(QStringLiteral("room.widthM"), 7.0);
    }
};

// Row pitch from 0.90 m to 1.70 m in centimetre steps, back and forth.
double pitchAt(int step)
{
    const int span = 80;
    const int phase = step % (2 * span);
    return 0.90 + (phase < span ? phase : 2 * span - phase) / 100.0;
}

void BM_EditOneStep(benchmark::State& state)
{
    Fixture f;
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.model.setValue(QStringLiteral("seating.rowPitchM"), pitchAt(++step)));
}
BENCHMARK(BM_EditOneStep);

void BM_EditAndRepaintBothDrawings(benchmark::State& state)
{
    Fixture f;
    CinequillPlanDrawing plan;
    CinequillPlanDrawing section;
    for (CinequillPlanDrawing* drawing : {&plan, &section}) {
        drawing->setPlanModel(&f.model);
        drawing->setSize(QSizeF(640, 400));
    }
    section.setView(CinequillPlanDrawing::SectionView);
    QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        f.model.setValue(QStringLiteral("seating.rowPitchM"), pitchAt(++step));
        for (CinequillPlanDrawing* drawing : {&plan, &section}) {
            QPainter painter(&image);
            drawing->paint(&painter);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_EditAndRepaintBothDrawings)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
