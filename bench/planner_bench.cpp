// SPDX-License-Identifier: GPL-3.0-or-later
// The room planner: the full report of the default plan and of the largest seating (4 rows of 6,
// every speaker of the 7.1.4 layout, then of 9.1.6, the room modes and reflections), its JSON,
// the mounting sheet, and the bass: four subwoofers at 24 seats and the main listening position
// (the room's 2,384 modes up to 500 Hz at 80 frequencies), the same with the model kept (a
// subwoofer dragged), the standard placements, and the suggestions for 1 to 4 subwoofers
// (41,416 sets of 32 places). Then rooms past any home cinema, where the work grows with the
// volume (about 13 modes a cubic metre): the largest the window still sums on its own thread
// (300 m3), a 60 x 40 x 20 m hall, and the largest room a plan holds (100 m a side, 13 million
// modes), its levels, its placements and suggestions, and how soon a requested stop ends them.
//
//   build/bench/planner_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//   build/bench/planner_bench --benchmark_filter=Room   # the large rooms alone (a minute)
#include "planner/bass.h"
#include "planner/bass_model.h"
#include "planner/plan_json.h"
#include "planner/report.h"
#include "planner/report_json.h"
#include "planner/sheet/mounting_sheet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

cinequill::planner::Plan largestSeating()
{
    cinequill::planner::Plan plan;
    plan.room = {8.5, 6.2, 3.0, 0.4};
    plan.seating.rows = 4;
    plan.seating.seatsPerRow = 6;
    plan.seating.seatWidthM = 0.8;
    plan.seating.firstRowM = 3.0;
    plan.seating.rowPitchM = 1.4;
    plan.seating.risersM = {0, 0.3, 0.6, 0.9};
    plan.seating.primaryRow = 2;
    plan.projector.throwRatio = 2.0;  // the lens over the third row: heads under the beam too
    return plan;
}

void BM_PlannerReport4x6(benchmark::State& state)
{
    const auto plan = largestSeating();
    for (auto _ : state) {
        auto report = cinequill::planner::computeReport(plan);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlannerReport4x6)->Unit(benchmark::kMicrosecond);

// The most speakers a plan has, each checked for the heads between it and every seat.
void BM_PlannerReport4x6Layout916(benchmark::State& state)
{
    auto plan = largestSeating();
    plan.speakerLayout = cinequill::planner::SpeakerLayout::Layout9_1_6;
    for (auto _ : state) {
        auto report = cinequill::planner::computeReport(plan);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlannerReport4x6Layout916)->Unit(benchmark::kMicrosecond);

void BM_PlannerReportDefault(benchmark::State& state)
{
    const cinequill::planner::Plan plan;
    for (auto _ : state) {
        auto report = cinequill::planner::computeReport(plan);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_PlannerReportDefault)->Unit(benchmark::kMicrosecond);

void BM_PlannerReportJson4x6(benchmark::State& state)
{
    const auto plan = largestSeating();
    for (auto _ : state) {
        auto json = cinequill::planner::writeReportJson(cinequill::planner::computeReport(plan));
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_PlannerReportJson4x6)->Unit(benchmark::kMicrosecond);

void BM_PlannerSheet4x6(benchmark::State& state)
{
    const auto plan = largestSeating();
    const auto path =
        (std::filesystem::temp_directory_path() / ("planner_bench_" + std::to_string(getpid()) + ".pdf")).string();
    for (auto _ : state) {
        auto error = cinequill::planner::writeMountingSheet(plan, path, {});
        if (error)
            state.SkipWithError(error->c_str());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlannerSheet4x6)->Unit(benchmark::kMillisecond);

// The largest room a plan allows: 100 m each way gives every room mode of the table (1330) and
// the most geometry below a printable size.
void BM_PlannerSheetLargestRoom(benchmark::State& state)
{
    auto plan = largestSeating();
    plan.room = {100, 100, 100, 0.4};
    const auto path =
        (std::filesystem::temp_directory_path() / ("planner_bench_" + std::to_string(getpid()) + ".pdf")).string();
    for (auto _ : state) {
        auto error = cinequill::planner::writeMountingSheet(plan, path, {});
        if (error)
            state.SkipWithError(error->c_str());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlannerSheetLargestRoom)->Unit(benchmark::kMillisecond);

cinequill::planner::Plan withFourSubwoofers()
{
    auto plan = largestSeating();
    plan.subwoofers = {{0.25, 0.25, 0.25}, {5.95, 0.25, 0.25}, {3.1, 8.25, 0.25, -3, 4.5, -1}, {0.25, 4.25, 0.4, 2}};
    return plan;
}

void BM_Bass4x6FourSubwoofers(benchmark::State& state)
{
    const auto plan = withFourSubwoofers();
    for (auto _ : state) {
        auto bass = cinequill::planner::computeBass(plan);
        benchmark::DoNotOptimize(bass);
    }
}
BENCHMARK(BM_Bass4x6FourSubwoofers)->Unit(benchmark::kMillisecond);

// A subwoofer dragged: the model of the room and the seats stays, the levels are summed again.
void BM_BassMovedSubwoofer4x6(benchmark::State& state)
{
    using namespace cinequill::planner;
    auto plan = withFourSubwoofers();
    const BassModel model(plan.room, bassListeningPoints(plan), bassModes(plan.room), bassFrequencies());
    int step = 0;
    for (auto _ : state) {
        plan.subwoofers[0].xM = 0.25 + 0.01 * (step++ % 100);
        const auto pressure = model.pressure(plan.subwoofers);
        std::vector<double> levels(pressure.size());
        for (std::size_t i = 0; i < pressure.size(); ++i)
            levels[i] = bassLevelDb(pressure[i]);
        auto figures = bassFigures(levels, model.pointCount());
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_BassMovedSubwoofer4x6)->Unit(benchmark::kMillisecond);

void BM_BassStandardPlacements4x6(benchmark::State& state)
{
    const auto plan = largestSeating();
    for (auto _ : state) {
        auto placements = cinequill::planner::standardPlacements(plan);
        benchmark::DoNotOptimize(placements);
    }
}
BENCHMARK(BM_BassStandardPlacements4x6)->Unit(benchmark::kMillisecond);

void BM_BassSuggestions4x6(benchmark::State& state)
{
    const auto plan = largestSeating();
    for (auto _ : state) {
        auto suggestions = cinequill::planner::suggestSubwoofers(plan);
        if (suggestions.size() != 4)
            state.SkipWithError("no suggestions");
        benchmark::DoNotOptimize(suggestions);
    }
}
BENCHMARK(BM_BassSuggestions4x6)->Unit(benchmark::kMillisecond);

void BM_BassSuggestionsDefaultRoom(benchmark::State& state)
{
    const cinequill::planner::Plan plan;
    for (auto _ : state) {
        auto suggestions = cinequill::planner::suggestSubwoofers(plan);
        benchmark::DoNotOptimize(suggestions);
    }
}
BENCHMARK(BM_BassSuggestionsDefaultRoom)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The largest seating in a room of the given size, the seats where the default plan has them.
cinequill::planner::Plan largestSeatingIn(double length, double width, double height)
{
    auto plan = largestSeating();
    plan.room = {length, width, height, 0.4};
    plan.subwoofers = withFourSubwoofers().subwoofers;
    return plan;
}

void bassOfRoom(benchmark::State& state, double length, double width, double height)
{
    const auto plan = largestSeatingIn(length, width, height);
    for (auto _ : state) {
        auto bass = cinequill::planner::computeBass(plan);
        benchmark::DoNotOptimize(bass);
    }
    state.counters["modes"] = static_cast<double>(cinequill::planner::bassModeCount(plan.room));
}

void BM_BassRoomAtTheWindowsLimit(benchmark::State& state)
{
    // 300 m3: the largest room whose levels the window works out on its own thread.
    bassOfRoom(state, 10, 7.5, 4);
}
BENCHMARK(BM_BassRoomAtTheWindowsLimit)->Unit(benchmark::kMillisecond);

void BM_BassRoomHall60x40x20(benchmark::State& state)
{
    bassOfRoom(state, 60, 40, 20);
}
BENCHMARK(BM_BassRoomHall60x40x20)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BassRoomLargest100(benchmark::State& state)
{
    bassOfRoom(state, 100, 100, 100);
}
BENCHMARK(BM_BassRoomLargest100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BassRoomLargest100PlacementsAndSuggestions(benchmark::State& state)
{
    const auto plan = largestSeatingIn(100, 100, 100);
    for (auto _ : state) {
        auto placements = cinequill::planner::standardPlacements(plan);
        auto suggestions = cinequill::planner::suggestSubwoofers(plan);
        if (placements.size() != 9 || suggestions.size() != 4)
            state.SkipWithError("no placements");
        benchmark::DoNotOptimize(suggestions);
    }
}
BENCHMARK(BM_BassRoomLargest100PlacementsAndSuggestions)->Unit(benchmark::kMillisecond)->Iterations(1);

// A newer plan stops the sums of the largest room: the time from the request to their return,
// a tenth of a second into them (reported as stopMs).
void BM_BassRoomLargest100Stop(benchmark::State& state)
{
    const auto plan = largestSeatingIn(100, 100, 100);
    double latestStopMs = 0;
    for (auto _ : state) {
        std::stop_source stop;
        std::chrono::steady_clock::time_point ended;
        std::thread sums([&] {
            auto bass = cinequill::planner::computeBass(plan, stop.get_token());
            ended = std::chrono::steady_clock::now();
            if (bass)
                state.SkipWithError("the sums ended before the stop");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto requested = std::chrono::steady_clock::now();
        stop.request_stop();
        sums.join();
        latestStopMs = std::max(latestStopMs, std::chrono::duration<double, std::milli>(ended - requested).count());
    }
    state.counters["stopMs"] = latestStopMs;
}
BENCHMARK(BM_BassRoomLargest100Stop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
