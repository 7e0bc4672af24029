// SPDX-License-Identifier: GPL-3.0-or-later
//
// The bass as text: a table of the four figures for the plan's subwoofers, the standard
// placements and the suggestions, and every seat's level at every frequency as CSV. Numbers are
// written with "." whatever the locale.
//
//   std::fputs(bassText(plan, *fullBassReport(plan)).c_str(), stdout);
#pragma once

#include "planner/bass.h"

#include <string>

namespace cinequill::planner {

// The model's limits, to be said wherever its levels are shown.
inline constexpr const char* kBassLimits =
    "Model: rigid walls and one decay rate for every mode (real walls flex and absorb unevenly), a shoebox room, "
    "subwoofers as points.";

std::string bassText(const Plan& plan, const BassReport& bass);

// "frequencyHz,R1 S1,...,MLP" then one line per frequency, in shortest round-trip digits.
std::string bassCsv(const BassReport& bass);

// "x 0.250 y 2.775 z 0.250 m, x 5.950 y 2.775 z 0.250 m".
std::string subwooferPositionsText(const std::vector<PlanSubwoofer>& subs);

}  // namespace cinequill::planner
