// SPDX-License-Identifier: GPL-3.0-or-later
//
// The report's verdict in words: for the room and for each row, what passes, what fails, and
// for each failure the one change that fixes it where the report knows one (the riser a row
// needs, the lens heights the lens shift allows, the eye distances that put every seat of the
// row in the THX band, ...). The text report opens with it.
//
//   Verdict
//     ✗ Room — fails: lens shift · passes: projector fit, brightness
//         ✗ lens shift -77.3 % (the lens allows ±60 %): a lens 0.442 to 2.459 m high brings it in range
//     ✓ Row 1 — passes: viewing angle (THX), viewing angle (SMPTE), screen top, projector beam, speakers
//     ✗ Row 2 — fails: riser, speakers · passes: ...
//         ✗ riser 0.300 m, needs 0.386 m to see over row 1 (upright): raise row 2 to 0.386 m
//         ✗ speakers at seat 2: C blocked by row 1, seat 2's head
#pragma once

#include "planner/report.h"

#include <string>
#include <utility>

namespace cinequill::planner {

std::string reportVerdict(const Plan& plan, const PlanReport& report);

// Whether a row's riser lets it see over the row in front, upright: the very comparison its
// sightline is judged by, so that the two never disagree.
bool riserClears(const PlanReport& report, int row);

// A row's riser and the riser it needs, printed so that they read as the verdict says: the
// needed riser rounded up (a riser built to the printed figure is enough), with more decimals
// where millimetres would blur the two.
std::pair<std::string, std::string> riserFigures(double riserM, double neededM, bool clears);

// Why a speaker is not ok for a seat ("TRL blocked by row 1, seat 2's head" without the role):
// "behind the opaque screen", "blocked by row 1, seat 2's head", "out of its range"; empty when
// it is ok.
std::string speakerTrouble(const SeatSpeakerReport& speaker);

}  // namespace cinequill::planner
