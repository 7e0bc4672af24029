// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plan view: walls, screen, seats, the speakers aimed at the main listening position, the
// projector and its beam, and the first-reflection points on the side walls (filled) and the
// ceiling (open), where absorbers go.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_views.h"

#include <algorithm>
#include <numbers>

namespace cinequill::planner::sheet {

namespace {

constexpr double kSeatDepthM = 0.6;
constexpr double kProjectorWidthM = 0.45;
constexpr double kWallLine = 2.5;
constexpr double kSpeakerHalf = 3;
constexpr double kReflectionRadius = 3;

// The sides a label tries first, by where its mark stands: away from the wall it is on.
const std::vector<Side> kAwayFromScreenWall = {Side::Below, Side::BelowRight, Side::BelowLeft, Side::Right, Side::Left};
const std::vector<Side> kAwayFromLeftWall = {Side::Right, Side::AboveRight, Side::BelowRight, Side::Above, Side::Below};
const std::vector<Side> kAwayFromRightWall = {Side::Left, Side::AboveLeft, Side::BelowLeft, Side::Above, Side::Below};
const std::vector<Side> kAnySide = {};

const std::vector<Side>& sidesAwayFrom(double x, double y, double width)
{
    if (y < 0.3)
        return kAwayFromScreenWall;
    if (x < 0.3)
        return kAwayFromLeftWall;
    if (x > width - 0.3)
        return kAwayFromRightWall;
    return kAnySide;
}

}  // namespace

RoomDrawing RoomDrawing::of(const Plan& plan, const PlanReport& report, LengthUnit unit)
{
    return {plan, report, screenGeometry(plan), mainListeningPosition(plan), lensPosition(plan), effectiveSpeakers(plan), unit};
}

std::string projectorBeyondWallNote(const RoomDrawing& room)
{
    const double L = room.plan.room.lengthM;
    if (room.lens.y > L)
        return "Projector lens " + formatLength(room.lens.y - L, room.unit) + " beyond the back wall (throw " +
               formatLength(room.lens.y, room.unit) + ")";
    const double back = room.lens.y + room.plan.projector.bodyDepthM;
    if (back > L)
        return "Projector body " + formatLength(back - L, room.unit) + " past the back wall";
    return {};
}

Box planViewExtent(const RoomDrawing& room, const Transform& at)
{
    const double s = at.pointsPerMetre;
    const Margins m = kPlanViewMargins;
    return {at.originX - m.left, at.originY - m.top, at.originX + room.plan.room.widthM * s + m.right,
            at.originY + room.plan.room.lengthM * s + m.bottom};
}

void drawPlanView(cairo_t* cr, const RoomDrawing& room, const Transform& at)
{
    const Plan& plan = room.plan;
    const auto& st = plan.seating;
    const double W = plan.room.widthM, L = plan.room.lengthM, s = at.pointsPerMetre;
    const auto px = [&](double x) { return at.originX + x * s; };
    const auto py = [&](double y) { return at.originY + y * s; };
    const Box walls{px(0), py(0), px(W), py(L)};
    const Box extent = planViewExtent(room, at);
    LabelPlacer labels(walls.grown(-kWallLine / 2));
    for (const Box& wall : {Box{walls.left, walls.top, walls.right, walls.top}, Box{walls.left, walls.bottom, walls.right, walls.bottom},
                            Box{walls.left, walls.top, walls.left, walls.bottom}, Box{walls.right, walls.top, walls.right, walls.bottom}})
        labels.addObstacle(wall.grown(kWallLine / 2 + 0.5));

    cairo_save(cr);
    cairo_rectangle(cr, extent.left, extent.top, extent.width(), extent.height());
    cairo_clip(cr);

    // Inside the walls: the beam first, so everything else draws over it, then the aiming lines.
    // A lens beyond the back wall sends the beam in through the wall: it is cut there.
    cairo_save(cr);
    cairo_rectangle(cr, walls.left, walls.top, walls.width(), walls.height());
    cairo_clip(cr);
    const double half = room.screen.widthM / 2, cx = room.screen.centreXM;
    setColour(cr, kBeam);
    cairo_move_to(cr, px(cx - half), py(0));
    cairo_line_to(cr, px(cx + half), py(0));
    if (room.lens.y > L) {
        const double atWall = half * (1 - L / room.lens.y);
        cairo_line_to(cr, px(cx + atWall), py(L));
        cairo_line_to(cr, px(cx - atWall), py(L));
    } else {
        cairo_line_to(cr, px(room.lens.x), py(room.lens.y));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    for (const auto& sp : room.speakers)
        line(cr, px(sp.xM), py(sp.yM), px(room.mlp.x), py(room.mlp.y), 0.5, kAim, true);
    cairo_restore(cr);

    // Seats; a row whose seats would print narrower than a line is drawn as one band.
    std::vector<Box> rows;
    for (int r = 1; r <= st.rows; ++r) {
        const double y = rowEyeDistance(plan, r);
        const double inset = std::min(0.03, st.seatWidthM / 10);
        const double first = seatX(plan, 1) - st.seatWidthM / 2, last = seatX(plan, st.seatsPerRow) + st.seatWidthM / 2;
        const Box band{px(first + inset), py(y - kSeatDepthM / 2), px(last - inset), py(y + kSeatDepthM / 2)};
        if ((st.seatWidthM - 2 * inset) * s < kSmallestPrintable) {
            rectangle(cr, band.left, band.top, band.width(), band.height(), kSeat);
        } else {
            for (int j = 1; j <= st.seatsPerRow; ++j)
                rectangle(cr, px(seatX(plan, j) - st.seatWidthM / 2 + inset), band.top, (st.seatWidthM - 2 * inset) * s,
                          band.height(), kSeat);
        }
        labels.addObstacle(band);
        rows.push_back(band);
    }

    // The projector's body behind the lens, cut at the back wall.
    std::optional<Box> projector;
    if (room.lens.y <= L) {
        const double back = std::min(room.lens.y + std::max(plan.projector.bodyDepthM, 0.05), L);
        projector = Box{px(room.lens.x - kProjectorWidthM / 2), py(room.lens.y), px(room.lens.x + kProjectorWidthM / 2), py(back)};
        rectangle(cr, projector->left, projector->top, projector->width(), projector->height(), kGrey);
        labels.addObstacle(*projector);
    }

    // First reflections: on the side walls filled, on the ceiling open.
    for (const auto& r : room.report.reflections) {
        setColour(cr, kReflection);
        cairo_new_path(cr);
        cairo_arc(cr, px(r.point.x), py(r.point.y), kReflectionRadius, 0, 2 * std::numbers::pi);
        if (r.surface == Surface::Ceiling) {
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        labels.addObstacle(Box::around(px(r.point.x), py(r.point.y), kReflectionRadius + 0.5));
    }

    for (const auto& sp : room.speakers) {
        rectangle(cr, px(sp.xM) - kSpeakerHalf, py(sp.yM) - kSpeakerHalf, 2 * kSpeakerHalf, 2 * kSpeakerHalf, kSpeaker);
        labels.addObstacle(Box::around(px(sp.xM), py(sp.yM), kSpeakerHalf + 0.5));
    }

    // The main listening position over everything in the room, the projector included: a dark
    // cross under a white one reads on a seat, on the projector and on the floor.
    const double mx = px(room.mlp.x), my = py(room.mlp.y);
    for (const auto& [width, colour] : {std::pair{2.4, kInk}, std::pair{1.0, Colour{1, 1, 1}}}) {
        line(cr, mx - 4, my - 4, mx + 4, my + 4, width, colour);
        line(cr, mx - 4, my + 4, mx + 4, my - 4, width, colour);
    }
    labels.addObstacle(Box::around(mx, my, 5));

    // The screen, then the walls over everything mounted on them.
    const Box screen{px(cx - half), py(0), px(cx + half), py(0) + 4};
    line(cr, screen.left, py(0) + 2.5, screen.right, py(0) + 2.5, 3, kGrey);
    labels.addObstacle(screen);
    outline(cr, walls.left, walls.top, walls.width(), walls.height(), kWallLine, kInk);

    // Labels, the most needed first, so they get the places nearest their marks.
    for (const auto& sp : room.speakers)
        labels.placeAround(cr, Box::around(px(sp.xM), py(sp.yM), kSpeakerHalf), std::string(roleName(sp.role)),
                           {6.5, true, kSpeaker}, sidesAwayFrom(sp.xM, sp.yM, W));
    for (const auto& r : room.report.reflections) {
        const Box dot = Box::around(px(r.point.x), py(r.point.y), kReflectionRadius);
        const std::string name(roleName(r.role));
        labels.placeAround(cr, dot, name, {6, false, kReflection},
                           r.surface == Surface::LeftWall    ? kAwayFromLeftWall
                           : r.surface == Surface::RightWall ? kAwayFromRightWall
                                                             : kAnySide);
    }
    if (projector)
        labels.placeAround(cr, *projector, "Projector", {7});
    if (const std::string note = projectorBeyondWallNote(room); !note.empty()) {
        const double w = textWidth(cr, note, 6.5);
        const double y = py(L) - 8;
        labels.placeAt(cr, {{px(cx), y}, {px(cx), y - 10}, {px(cx), y - 20}, {walls.left + 4 + w / 2, y}, {walls.right - 4 - w / 2, y}},
                       note, {6.5, false, kInk, true});
    }
    for (int r = 1; r <= st.rows; ++r) {
        const std::string name = "Row " + std::to_string(r);
        const Box& band = rows[static_cast<std::size_t>(r - 1)];
        const double w = textWidth(cr, name, 7);
        labels.placeAt(cr, {{band.left - 4 - w / 2, band.centreY()}, {band.right + 4 + w / 2, band.centreY()},
                            {band.left + w / 2, band.top - 5}, {band.left + w / 2, band.bottom + 5}},
                       name, {7});
    }
    {
        const double w = textWidth(cr, "Screen", 7);
        labels.placeAt(cr, {{screen.left + w / 2, py(0) + 9}, {screen.right - w / 2, py(0) + 9}, {px(cx), py(0) + 9},
                            {screen.left - 4 - w / 2, py(0) + 6}, {screen.right + 4 + w / 2, py(0) + 6}},
                       "Screen", {7});
    }

    // Dimensions: width above, length on the left, the first row and the throw on the right. A
    // throw that ends beyond the back wall is in the note instead: a line cut at the wall would
    // not measure it.
    const double firstRow = rowEyeDistance(plan, 1);
    struct Dimension {
        double x1, y1, x2, y2, metres;
    };
    std::vector<Dimension> dimensions = {
        {px(0), py(0) - 12, px(W), py(0) - 12, W},
        {px(0) - 14, py(0), px(0) - 14, py(L), L},
        {px(W) + 16, py(0), px(W) + 16, py(firstRow), firstRow},
    };
    if (room.lens.y <= L)
        dimensions.push_back({px(W) + 34, py(0), px(W) + 34, py(room.lens.y), room.lens.y});
    for (const auto& d : dimensions)
        labels.addObstacle(dimensionBox(d.x1, d.y1, d.x2, d.y2));
    for (const auto& d : dimensions)
        dimension(cr, labels, extent, d.x1, d.y1, d.x2, d.y2, d.metres, room.unit);
    scaleBar(cr, px(0), py(L) + 12, s, room.unit);
    cairo_restore(cr);
}

}  // namespace cinequill::planner::sheet
