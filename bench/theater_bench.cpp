// SPDX-License-Identifier: GPL-3.0-or-later
// Per-frame and per-key costs of the theater model.
#include "input/korvana_mac_input_router.h"
#include "theater/cinequill_store.h"

#include <benchmark/benchmark.h>

static void BM_CinequillStoreStep(benchmark::State& state)
{
    cinequill::CinequillStore store;
    bool extended = true;
    long frames = 0;
    for (auto _ : state) {
        store.step(1.0f / 60.0f);
        benchmark::DoNotOptimize(store.reclinerAngleRad());
        // Keep the spring moving instead of measuring a settled one.
        if (++frames % 90 == 0) {
            extended = !extended;
            store.setReclinersExtended(extended);
        }
    }
}
BENCHMARK(BM_CinequillStoreStep);

static void BM_RouterHandleKeyDown(benchmark::State& state)
{
    korvana::KorvanaMacInputRouter router;
    static const char* keys[] = {" ", "r", "1", "2", "x", "R"};
    double now = 0.0;
    size_t i = 0;
    for (auto _ : state) {
        now += 0.05;
        benchmark::DoNotOptimize(router.handleKeyDown(keys[i++ % 6], false, now));
    }
}
BENCHMARK(BM_RouterHandleKeyDown);
