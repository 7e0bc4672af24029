// SPDX-License-Identifier: GPL-3.0-or-later
//
// The solid things of a planned room as boxes in the plan's own coordinates (metres; x from the
// left wall, y from the screen wall, z up), so that the CAD drawing and the 3D model show the
// same screen, risers, seats, speakers, subwoofers and projector. Each part has the point it is
// placed by (a speaker's acoustic centre, a seat's spot on its row's floor under the upright eye,
// the projector's lens, the image's centre, a riser's front edge at mid-width on the room floor)
// and the box it fills. A projector that does not fit is shown where its throw puts it, beyond
// the back wall if need be: that is the plan's answer, not a drawing error.
//
//   for (const auto& part : cinequill::planner::roomParts(plan))   // plan passed validatePlan
//       if (part.kind == cinequill::planner::PartKind::Seat) ... part.name == "Row 1 seat 2"
#pragma once

#include "planner/geometry.h"
#include "planner/plan.h"

#include <string>
#include <vector>

namespace cinequill::planner {

enum class PartKind { Screen, Riser, Seat, Speaker, Subwoofer, Projector };

struct RoomPart {
    PartKind kind = PartKind::Seat;
    std::string name;  // "Screen", "Row 2 riser", "Row 1 seat 3", "FL", "Subwoofer 1", "Projector"
    Point3 at;
    Point3 low;   // the box's corner nearest the left wall, the screen wall and the floor
    Point3 high;  // and its opposite corner
};

// A seat's footprint is this deep, centred on its row's eye distance, and a seat this high.
inline constexpr double kSeatDepthM = 0.6;
inline constexpr double kSeatHeightM = 0.9;
// The projector's body across the room and its height around the lens.
inline constexpr double kProjectorWidthM = 0.45;
inline constexpr double kProjectorHeightM = 0.24;
// The image stands this far off the screen wall (the screen's own depth).
inline constexpr double kScreenDepthM = 0.01;
// A speaker's box (across, up, deep) around its acoustic centre, and a subwoofer's cube.
inline constexpr double kSpeakerWidthM = 0.22;
inline constexpr double kSpeakerHeightM = 0.34;
inline constexpr double kSpeakerDepthM = 0.2;
inline constexpr double kSubwooferSizeM = 0.4;

// In this order: the screen, each riser (rows on the floor have none), the seats row by row,
// the speakers in role order, the subwoofers, the projector.
std::vector<RoomPart> roomParts(const Plan& plan);

// A row's riser runs from its front edge (half a row pitch in front of its eyes, never past
// the screen wall) to the next row's front edge, the last one to the back wall.
struct RiserSpan {
    int row = 1;
    double fromM = 0;
    double toM = 0;
    double heightM = 0;
};
std::vector<RiserSpan> riserSpans(const Plan& plan);

}  // namespace cinequill::planner
