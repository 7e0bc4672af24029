// SPDX-License-Identifier: GPL-3.0-or-later
//
// Bass at every seat: the level each seat hears from 20 to 200 Hz from the plan's subwoofers (the
// room's modes, bass_model.h), how alike the seats are over 20 to 80 Hz, the same figures for
// the usual placements, and the placement of 1 to 4 subwoofers that makes the seats most alike.
// Each is a function of its own, apart from the seat report, because each costs milliseconds:
// computeBass when a subwoofer moves, standardPlacements when the room or the seats change,
// suggestSubwoofers (a search over tens of thousands of placements) off the interface's thread.
//
//   const auto bass = cinequill::planner::computeBass(plan);   // nothing only when stopped
//   bass->figures.spatialStdDb;            // mean over 20-80 Hz of the seats' spread, dB
//   const auto best = cinequill::planner::suggestSubwoofers(plan);   // 1, 2, 3, 4 subwoofers
#pragma once

#include "planner/geometry.h"
#include "planner/plan.h"

#include <complex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace cinequill::planner {

// Over the 20 to 80 Hz band.
struct BassFigures {
    double spatialStdDb = 0;    // mean over the frequencies of the seats' standard deviation
    double maxMinusMinDb = 0;   // mean over the frequencies of the loudest minus the quietest seat
    double meanLevelDb = 0;     // mean of every seat's level
    double mlpDeviationDb = 0;  // standard deviation of the main listening position's level
    bool operator==(const BassFigures&) const = default;
};

struct BassSeatLevels {
    int row = 1;
    int seat = 1;
    std::vector<double> levelsDb;  // one per frequency
    bool operator==(const BassSeatLevels&) const = default;
};

// A set of subwoofers and the figures they give.
struct BassPlacement {
    std::string name;  // the standard placements' names; empty for a suggestion
    std::vector<PlanSubwoofer> subwoofers;
    BassFigures figures;
    bool operator==(const BassPlacement&) const = default;
};

struct BassReport {
    std::vector<double> frequenciesHz;
    std::vector<BassSeatLevels> seats;  // row-major
    std::vector<double> mlpLevelsDb;
    BassFigures figures;
    std::vector<BassPlacement> configurations;  // the standard placements, in their order
    std::vector<BassPlacement> suggestions;     // for 1, 2, 3 and 4 subwoofers
    bool operator==(const BassReport&) const = default;
};

// A level this far down is a cancellation down to rounding noise; it is written as this.
inline constexpr double kBassSilenceDb = -300;
// Placements whose spatial spreads differ by no more than this are tied.
inline constexpr double kBassTieDb = 1e-9;

// 20 log10 |p|, or kBassSilenceDb below it.
double bassLevelDb(std::complex<double> pressure);

// Where the bass is heard: each seat's upright ear, row-major, then the main listening position.
std::vector<Point3> bassListeningPoints(const Plan& plan);

// The figures of levels laid out [k * points + point] over the band's frequencies, the last
// point being the main listening position and the others the seats.
BassFigures bassFigures(std::span<const double> levelsDb, std::size_t points);

// The plan's own subwoofers (or the default one) at every seat and the main listening position;
// configurations and suggestions are left empty. Milliseconds for a home cinema, seconds for
// the largest rooms a plan holds; nothing when stop was requested before it ended.
std::optional<BassReport> computeBass(const Plan& plan, std::stop_token stop = {});

// "1 front-left corner", "1 front wall middle", "2 front corners", "2 opposite corners",
// "2 front and back middles", "2 side-wall middles", "4 corners", "4 wall middles",
// "4 quarter points": subwoofers on the floor plane (z 0.25) 0.25 m from their walls. Empty when
// stop was requested before they were worked out.
std::vector<BassPlacement> standardPlacements(const Plan& plan, std::stop_token stop = {});

// The 32 places a suggestion chooses from, in order: the front wall (y 0.25) and then the back
// wall (y L - 0.25) at x = W i / 8 (i = 0..8, kept 0.25 from the side walls), then the left
// (x 0.25) and the right wall (x W - 0.25) at y = L i / 8 (i = 1..7); all at z 0.25.
std::vector<PlanSubwoofer> subwooferPlaces(const Plan& plan);

// For 1, 2, 3 and 4 subwoofers, the places among subwooferPlaces with the lowest spatial spread;
// within kBassTieDb the higher mean level, then the earlier places. Empty when stop was
// requested before the search ended.
std::vector<BassPlacement> suggestSubwoofers(const Plan& plan, std::stop_token stop = {});

// computeBass with the standard placements and the suggestions.
BassReport fullBassReport(const Plan& plan);

}  // namespace cinequill::planner
