// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room as a DXF R2000 drawing for a builder's CAD program, in millimetres. Two views side by
// side, each titled in the drawing:
//   - the plan view, seen from above with the screen wall at the top, lying at z = 0: a point
//     x metres from the left wall and y metres from the screen wall is at (1000·x, -1000·y);
//   - the section, seen from the left wall with the screen wall on the left, moved along x past
//     the plan: a point y metres from the screen wall and z metres up is at
//     (sectionOriginX + 1000·y, 1000·z).
// One layer per kind of thing (WALLS, SCREEN, RISERS, SEATS, SPEAKERS, SUBWOOFERS, PROJECTOR,
// BEAM, SIGHTLINES, REFLECTIONS, DIMENSIONS, TEXT). Walls, risers, seats, the screen and the
// projector are closed LWPOLYLINEs; speakers, subwoofers and first-reflection points are POINTs
// with a TEXT label beside them; aim lines, beam edges and sightlines are LINEs; the room, the
// rows and every speaker's distances from the screen wall and the left wall are DIMENSIONs (a
// speaker standing on a wall has no dimension to that wall). Each DIMENSION states its length in
// whole millimetres. The section shows the ceiling's reflection points only.
//
// The file at the path is replaced only once the drawing is complete (a replaced file keeps its
// mode); a refused plan writes nothing. Safe to call from any thread.
//
//   if (auto error = cinequill::planner::writeDxfDrawing(plan, "room.dxf")) ...
#pragma once

#include "planner/plan.h"

#include <optional>
#include <string>

namespace cinequill::planner {

// Where the section's screen wall lies along x (mm): past the plan's right wall by the room
// its dimensions and labels need.
double dxfSectionOriginX(const Plan& plan);

// The drawing of a plan that passed validatePlan, as the file's text.
std::string dxfDrawing(const Plan& plan);

// Writes the drawing to path; nothing on success, otherwise why not, naming the path or the
// plan's refusal ("the plan is refused: room.widthM: ...").
std::optional<std::string> writeDxfDrawing(const Plan& plan, const std::string& path);

}  // namespace cinequill::planner
