// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the foley engine: synthesising every pool (once, at start), a play request, and
// rendering the graph (what the audio thread spends per 10 ms of sound).
#include "core/testing/qt_application.h"
#include "foley/foley_graph.h"
#include "foley/foley_synthesis.h"
#include "foley/korvana_sound_fab3_foley.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <vector>

static void BM_FoleyBuildAllPools(benchmark::State& state)
{
    for (auto _ : state) {
        korvana::FoleyPools pools;
        benchmark::DoNotOptimize(korvana::synthesizeFoleyPools(pools));
    }
}
BENCHMARK(BM_FoleyBuildAllPools)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// play() with a live graph; the output (when a sound server runs) drains the queue at its own
// pace, so the queue may fill up and refuse: both paths are the same few steps.
static void BM_FoleyPlay(benchmark::State& state)
{
    korvana::testing::qtApplication();
    korvana::KorvanaSoundFab3Foley foley;
    foley.setAcousticSpace(korvana::SoundFabAcousticSpace::studioIndoor);
    foley.play(korvana::SoundFab3FoleyCue::uiGlassConfirm);  // builds the graph
    int i = 0;
    for (auto _ : state)
        foley.play(korvana::kSoundFab3FoleyCues[size_t(i++ & 7)].cue, korvana::KorvanaHapticSignature::softClick);
    state.counters["output"] = foley.isOutputRunning() ? 1 : 0;
}
BENCHMARK(BM_FoleyPlay);

static void BM_FoleyGraphRender10ms(benchmark::State& state)
{
    korvana::FoleyPools pools;
    korvana::synthesizeFoleyPools(pools);
    const auto& take = pools.of(korvana::SoundFab3FoleyCue::rainRoof)[0];
    korvana::FoleyGraph graph(800.0f, 34.0f);
    std::vector<float> out(2 * 441);
    for (auto _ : state) {
        if (graph.queuedBuffers() == 0)
            graph.schedule(take.left.data(), take.right.data(), take.frameCount());
        graph.render(out.data(), 441);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FoleyGraphRender10ms);
