// SPDX-License-Identifier: GPL-3.0-or-later
//
// The tape-measure positions of a plan: the screen's bottom edge and centre, the projector's
// lens, each row's front edge, every speaker, the first-reflection points of the front speakers
// on the side walls and the ceiling (where absorbers go) and every subwoofer, as distances from
// the screen wall, the left wall and the floor, and each speaker's aim at the main listening
// position. A row's front edge is the step of its riser, half a row pitch in front of its eyes.
//
// Speaker aim: yaw 0 faces the back wall, positive turns toward the right wall, in (-180, 180];
// tilt positive up.
#pragma once

#include "planner/plan.h"

#include <optional>
#include <string>
#include <vector>

namespace cinequill::planner {

enum class LengthUnit { Metres, Feet };

struct MountingPosition {
    std::string item;  // "FL", "Screen bottom edge", "Row 2 front edge", "FL reflection, ceiling", ...
    double fromScreenWallM = 0;
    double fromLeftWallM = 0;
    double fromFloorM = 0;
    std::optional<double> yawDeg;  // speakers only
    std::optional<double> tiltDeg;
};

std::vector<MountingPosition> mountingPositions(const Plan& plan);

// "2.345 m" (to the millimetre) or 7' 8 1/4" (to the eighth of an inch).
std::string formatLength(double metres, LengthUnit unit);
// A clearance over a head or under the beam, signed: "+0.006" (metres, to the millimetre) or
// "-2 1/4\"" (inches, to the eighth: feet would only add "0' ").
std::string formatClearance(double metres, LengthUnit unit);
// "-21.0°" (a tenth of a degree).
std::string formatAngle(double degrees);

// The table as CSV with a header line; lengths written as formatLength writes them.
std::string mountingPositionsCsv(const Plan& plan, LengthUnit unit);

}  // namespace cinequill::planner
