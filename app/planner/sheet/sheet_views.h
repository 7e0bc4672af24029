// SPDX-License-Identifier: GPL-3.0-or-later
//
// The two drawings of the room, to scale, on any Cairo surface: the plan view (from above,
// screen wall at the top) and the section (from the left wall, screen wall on the left). The
// mounting sheet's first page and the SVG drawings both draw them with this code; a transform
// says where on the surface the room goes and at what scale. Each view keeps its labels clear
// of each other and of its marks, clips what lies beyond the room's walls at the walls (with a
// note), and draws its own dimension lines and scale bar within its extent.
//
//   const RoomDrawing room = RoomDrawing::of(plan, report, LengthUnit::Metres);
//   const Transform at{x, y, pointsPerMetre(50)};
//   drawPlanView(cr, room, at);            // everything within planViewExtent(room, at)
#pragma once

#include "planner/geometry.h"
#include "planner/positions.h"
#include "planner/report.h"
#include "planner/sheet/sheet_labels.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace cinequill::planner::sheet {

// Where the room's corner at the top left of a view lies on the surface (points) and how many
// points a metre takes. Plan view: x across to the right, y down the page. Section: y to the
// right, z up from the floor (the ceiling at originY).
struct Transform {
    double originX = 0;
    double originY = 0;
    double pointsPerMetre = 1;
};

// What both views draw, worked out once from the plan and its report.
struct RoomDrawing {
    const Plan& plan;
    const PlanReport& report;
    ScreenGeometry screen;
    Point3 mlp;
    Point3 lens;
    std::vector<PlanSpeaker> speakers;
    LengthUnit unit;

    static RoomDrawing of(const Plan& plan, const PlanReport& report, LengthUnit unit);
};

// Room around the room a view takes for its dimension lines, labels and scale bar (points).
struct Margins {
    double left, top, right, bottom;
};
inline constexpr Margins kPlanViewMargins{52, 26, 62, 30};
inline constexpr Margins kSectionViewMargins{52, 10, 42, 42};

Box planViewExtent(const RoomDrawing& room, const Transform& at);
Box sectionViewExtent(const RoomDrawing& room, const Transform& at);

void drawPlanView(cairo_t* cr, const RoomDrawing& room, const Transform& at);
void drawSectionView(cairo_t* cr, const RoomDrawing& room, const Transform& at);

// Below this many points on paper a thing is not drawn one by one (seats merge into their row).
inline constexpr double kSmallestPrintable = 1.5;

// The note a view writes by the back wall when the projector does not fit in front of it:
// "Projector lens 0.072 m beyond the back wall (throw 7.472 m)", or "Projector body 0.120 m
// past the back wall"; empty when it fits.
std::string projectorBeyondWallNote(const RoomDrawing& room);

}  // namespace cinequill::planner::sheet
