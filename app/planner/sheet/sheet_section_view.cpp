// SPDX-License-Identifier: GPL-3.0-or-later
//
// The section: floor, ceiling, the screen, the risers, the middle seat's heads upright and
// reclined with their sightlines to the screen's bottom edge, and the projector with the beam's
// lower edge.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_views.h"

#include <algorithm>
#include <numbers>

namespace cinequill::planner::sheet {

namespace {

constexpr double kWallLine = 2.5;
constexpr double kHeadRadiusM = 0.09;
constexpr double kProjectorHalfHeightM = 0.12;

// Half a row pitch in front of the row's eye position along the room's length.
double frontEdge(const Plan& plan, int row)
{
    return rowEyeDistance(plan, row) - plan.seating.rowPitchM / 2;
}

}  // namespace

// Room length runs across the page and height down it, widened by the margins that hold dimensions
// and labels outside the walls.
Box sectionViewExtent(const RoomDrawing& room, const Transform& at)
{
    const double s = at.pointsPerMetre;
    const Margins m = kSectionViewMargins;
    return {at.originX - m.left, at.originY - m.top, at.originX + room.plan.room.lengthM * s + m.right,
            at.originY + room.plan.room.heightM * s + m.bottom};
}

void drawSectionView(cairo_t* cr, const RoomDrawing& room, const Transform& at)
{
    const Plan& plan = room.plan;
    const auto& st = plan.seating;
    const double L = plan.room.lengthM, H = plan.room.heightM, s = at.pointsPerMetre;
    // px maps a distance from the screen wall to page x; pz flips height so the floor sits at
    // originY + H·s and the ceiling at originY.
    const auto px = [&](double y) { return at.originX + y * s; };
    const auto pz = [&](double z) { return at.originY + (H - z) * s; };
    const Box walls{px(0), pz(H), px(L), pz(0)};
    const Box extent = sectionViewExtent(room, at);
    // Labels stay inside the wall line's inner edge; each wall is a zero-thickness box grown to
    // cover its stroke plus half a point.
    LabelPlacer labels(walls.grown(-kWallLine / 2));
    for (const Box& wall : {Box{walls.left, walls.top, walls.right, walls.top}, Box{walls.left, walls.bottom, walls.right, walls.bottom},
                            Box{walls.left, walls.top, walls.left, walls.bottom}, Box{walls.right, walls.top, walls.right, walls.bottom}})
        labels.addObstacle(wall.grown(kWallLine / 2 + 0.5));

    cairo_save(cr);
    cairo_rectangle(cr, extent.left, extent.top, extent.width(), extent.height());
    cairo_clip(cr);

    // The beam between the lens and the image, cut at the back wall when the lens lies beyond.
    cairo_save(cr);
    cairo_rectangle(cr, walls.left, walls.top, walls.width(), walls.height());
    // Keeps the beam and the projector body inside the walls; restored before the risers.
    cairo_clip(cr);
    const double bottom = room.screen.bottomM, top = room.screen.topM;
    // The beam runs from the screen at y = 0 to the lens or, when the lens is beyond the back
    // wall, to the wall.
    const double reach = std::min(room.lens.y, L);
    // A beam edge's height at distance y, linear from the screen edge height at 0 to the lens
    // height at lens.y. Example: bottom 0.5 m, lens 1.5 m high and 4 m out: at 2 m, 0.5 + 1.0·2/4
    // = 1.0 m.
    const auto edgeAt = [&](double from, double y) { return from + (room.lens.z - from) * y / room.lens.y; };
    setColour(cr, kBeam);
    cairo_move_to(cr, px(0), pz(bottom));
    cairo_line_to(cr, px(0), pz(top));
    cairo_line_to(cr, px(reach), pz(edgeAt(top, reach)));
    cairo_line_to(cr, px(reach), pz(edgeAt(bottom, reach)));
    cairo_close_path(cr);
    cairo_fill(cr);
    // Only the lower edge is stroked, from where the beam stops back to the screen's bottom edge.
    line(cr, px(reach), pz(edgeAt(bottom, reach)), px(0), pz(bottom), 1, kBeamEdge);
    std::optional<Box> projector;
    if (room.lens.y <= L) {
        // The body lies behind the lens, at least 5 cm deep, cut at the back wall, 0.12 m above
        // and below the lens with its top capped at the ceiling.
        const double back = std::min(room.lens.y + std::max(plan.projector.bodyDepthM, 0.05), L);
        projector = Box{px(room.lens.y), pz(std::min(room.lens.z + kProjectorHalfHeightM, H)), px(back),
                        pz(room.lens.z - kProjectorHalfHeightM)};
        rectangle(cr, projector->left, projector->top, projector->width(), projector->height(), kGrey);
        labels.addObstacle(*projector);
    }
    cairo_restore(cr);

    // Risers: each row's platform runs from its front edge to the next row's.
    struct Riser {
        double from, to, height;
    };
    std::vector<Riser> risers;
    for (int r = 1; r <= st.rows; ++r) {
        const double riser = rowRiser(plan, r);
        // Rows without a riser draw nothing and get no dimension later.
        if (riser <= 0)
            continue;
        // A platform that would start in front of the screen wall starts at it; the last row's
        // runs to the back wall.
        const double from = std::max(0.0, frontEdge(plan, r));
        const double to = r < st.rows ? frontEdge(plan, r + 1) : L;
        rectangle(cr, px(from), pz(riser), (to - from) * s, riser * s, kLightGrey);
        outline(cr, px(from), pz(riser), (to - from) * s, riser * s, 0.5, kGrey);
        risers.push_back({from, to, riser});
    }

    // Sightlines of the rows behind the first to the screen's bottom edge, green when they
    // clear the head in front of the middle seat.
    const int middle = (st.seatsPerRow + 1) / 2;
    // The middle seat is (seatsPerRow + 1) / 2, 3 for both 5 and 6 seats; only rows 2 and on, and
    // both clearances are dereferenced, so the report must hold them for those seats.
    for (const auto& seat : room.report.seats) {
        if (seat.seat != middle || seat.row < 2)
            continue;
        const Point3 up = uprightEye(plan, seat.row, seat.seat);
        const Point3 back = reclinedEye(plan, seat.row, seat.seat);
        line(cr, px(up.y), pz(up.z), px(0), pz(bottom), 0.8, clears(*seat.sightlineClearanceM.upright) ? kGood : kBad);
        line(cr, px(back.y), pz(back.z), px(0), pz(bottom), 0.8, clears(*seat.sightlineClearanceM.reclined) ? kGood : kBad,
             true);
    }

    // Heads: upright (filled) and reclined (outline), the top of each at its head-top height;
    // never smaller than a printable dot.
    const double radius = std::max(kHeadRadiusM * s, kSmallestPrintable);
    // The radius has a floor of kSmallestPrintable, so at a small scale heads print larger than
    // true size.
    for (int r = 1; r <= st.rows; ++r) {
        const Point3 up = uprightEye(plan, r, middle);
        const Point3 back = reclinedEye(plan, r, middle);
        // Centres sit kHeadRadiusM below the head top, eye height plus headAboveEyeM, so a
        // true-size circle's top touches it.
        const double upZ = pz(up.z + st.headAboveEyeM - kHeadRadiusM), backZ = pz(back.z + st.headAboveEyeM - kHeadRadiusM);
        setColour(cr, kSeat);
        // A new path keeps the arc off any earlier path; the fill empties it, so the second arc
        // starts fresh.
        cairo_new_path(cr);
        cairo_arc(cr, px(up.y), upZ, radius, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.8);
        cairo_arc(cr, px(back.y), backZ, radius, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        labels.addObstacle(Box::around(px(up.y), upZ, radius));
        labels.addObstacle(Box::around(px(back.y), backZ, radius));
    }

    // Room outline and screen.
    outline(cr, walls.left, walls.top, walls.width(), walls.height(), kWallLine, kInk);
    line(cr, px(0) + 2.5, pz(bottom), px(0) + 2.5, pz(top), 3, kGrey);

    // The risers' heights beside their dimension lines, inside the room: above the floor line,
    // never across it.
    for (const auto& riser : risers) {
        // Each dimension stands 8 points past its platform's front edge; all are drawn and
        // registered before any riser label, so no label lands on another riser's line.
        const double x = px(riser.from) + 8;
        dimensionLine(cr, x, pz(0), x, pz(riser.height));
        labels.addObstacle(dimensionBox(x, pz(0), x, pz(riser.height)));
    }
    for (const auto& riser : risers) {
        const double x = px(riser.from) + 8;
        const std::string label = formatLength(riser.height, room.unit);
        const double w = textWidth(cr, label, 7);
        const double mid = (pz(0) + pz(riser.height)) / 2, top = pz(riser.height);
        // Right of the line at mid-height, then left, then above the platform top on each side,
        // then higher, each with a band over lines.
        labels.placeAt(cr, {{x + 4 + w / 2, mid}, {x - 4 - w / 2, mid}, {x + 4 + w / 2, top - 5}, {x - 4 - w / 2, top - 5},
                            {x + 4 + w / 2, top - 14}},
                       label, {7, false, kInk, true});
    }
    // Above is never tried for the projector: only below, left, below-left and right, in that
    // order on each ring.
    if (projector)
        labels.placeAround(cr, *projector, "Projector", {7}, {Side::Below, Side::Left, Side::BelowLeft, Side::Right});
    if (const std::string note = projectorBeyondWallNote(room); !note.empty()) {
        const double w = textWidth(cr, note, 6.5);
        const double x = walls.right - 4 - w / 2;
        // The note ends 4 points inside the right wall, tried under the ceiling, lower, then above
        // the floor.
        labels.placeAt(cr, {{x, pz(H) + 8}, {x, pz(H) + 18}, {x, pz(0) - 8}}, note, {6.5, false, kInk, true});
    }
    for (int r = 1; r <= st.rows; ++r) {
        const double y = uprightEye(plan, r, middle).y;
        const std::string name = "Row " + std::to_string(r);
        // Row names go under the floor line, outside the walls, so the view's extent replaces the
        // placer's area; four depths let neighbouring names stack.
        labels.placeAt(cr, {{px(y), pz(0) + 7}, {px(y), pz(0) + 15}, {px(y), pz(0) + 23}, {px(y), pz(0) + 31}}, name, {6.5},
                       &extent);
    }

    struct Dimension {
        double x1, y1, x2, y2, metres;
    };
    // Height on the right; screen bottom and lens height on the left at 14 and 28 points out, so
    // their lines stay apart.
    const Dimension dimensions[] = {
        {px(L) + 14, pz(0), px(L) + 14, pz(H), H},
        {px(0) - 14, pz(0), px(0) - 14, pz(bottom), bottom},
        {px(0) - 28, pz(0), px(0) - 28, pz(room.lens.z), room.lens.z},
    };
    // All three are registered before any is labelled, so each label avoids the other lines while
    // own lets it lie on its own.
    for (const auto& d : dimensions)
        labels.addObstacle(dimensionBox(d.x1, d.y1, d.x2, d.y2));
    for (const auto& d : dimensions)
        dimension(cr, labels, extent, d.x1, d.y1, d.x2, d.y2, d.metres, room.unit);
    scaleBar(cr, px(0), pz(0) + 24, s, room.unit);
    // Ends the clip to the view's extent set at the start.
    cairo_restore(cr);
}

}  // namespace cinequill::planner::sheet
