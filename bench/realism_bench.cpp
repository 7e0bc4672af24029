// SPDX-License-Identifier: GPL-3.0-or-later
// Scene-build costs of the lighting and materials: training the bounce fill and baking the maps.
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true for medians.
#include "radiance/korvana_neural_radiance_cache.h"
#include "realism/procedural_weathering_baker.h"

#include <benchmark/benchmark.h>

static void BM_ComputeSceneBounceFill(benchmark::State& state)
{
    for (auto _ : state) {
        const korvana::Float3 fill = korvana::KorvanaNeuralRadianceCache::computeSceneBounceFill(
            {0.0f, 1.5f, -2.9f}, {0.32f, 0.64f, 1.0f}, {0.18f, 0.24f, 0.38f}, {0.0f, 1.4f, 0.0f});
        benchmark::DoNotOptimize(fill);
    }
}
BENCHMARK(BM_ComputeSceneBounceFill)->Unit(benchmark::kMicrosecond);

static void BM_QueryRadiance(benchmark::State& state)
{
    const korvana::KorvanaNeuralRadianceCache cache(korvana::KorvanaNeuralRadianceCache::sceneSeed);
    float x = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.queryRadiance({x, 1.4f, 0.0f}));
        x = x > 3.0f ? -3.0f : x + 0.01f;
    }
}
BENCHMARK(BM_QueryRadiance);

// The room's wall material (128 x 128), and every look at that size.
static void BM_Bake(benchmark::State& state)
{
    const auto preset = static_cast<korvana::WeatheringMaterialPreset>(state.range(0));
    for (auto _ : state) {
        auto set = korvana::ProceduralWeatheringBaker::bake(preset, 128, 4301);
        benchmark::DoNotOptimize(set.normalRGBA.data());
    }
    state.SetLabel(std::string(korvana::rawValue(preset)));
}
BENCHMARK(BM_Bake)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
