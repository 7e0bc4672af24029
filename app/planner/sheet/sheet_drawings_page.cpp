// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 1: the room to scale, from above (walls, screen, seats, speakers aimed at the main
// listening position, the projector and its beam, the first-reflection points on the side
// walls) and from the side (floor, risers, heads, sightlines, the beam's lower edge).
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/text_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cinequill::planner::sheet {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMetresPerInch = 0.0254;
// Room left around the two drawings for titles, dimension lines and scale bars.
constexpr double kPlanTop = 100;
constexpr double kBetweenDrawings = 62;
constexpr double kBelowSection = 70;
constexpr double kDimensionSpace = 35;
constexpr double kSeatDepthM = 0.6;

// Maps room coordinates to page points, for one drawing.
struct View {
    double originX;  // page point of the drawing's left edge
    double originY;  // page point of the drawing's top edge
    double scale;    // points per metre
};

struct PlanGeometry {
    const Plan& plan;
    const PlanReport& report;
    ScreenGeometry screen;
    Point3 mlp;
    Point3 lens;
    std::vector<PlanSpeaker> speakers;
};

double frontEdge(const Plan& plan, int row)
{
    return rowEyeDistance(plan, row) - plan.seating.rowPitchM / 2;
}

void planView(cairo_t* cr, const PlanGeometry& g, const View& v, LengthUnit unit)
{
    const Plan& plan = g.plan;
    const double W = plan.room.widthM, L = plan.room.lengthM, s = v.scale;
    const auto px = [&](double x) { return v.originX + x * s; };
    const auto py = [&](double y) { return v.originY + y * s; };

    // The beam first, so everything else draws over it.
    const double half = g.screen.widthM / 2;
    setColour(cr, kBeam);
    cairo_move_to(cr, px(g.lens.x), py(g.lens.y));
    cairo_line_to(cr, px(g.screen.centreXM - half), py(0));
    cairo_line_to(cr, px(g.screen.centreXM + half), py(0));
    cairo_close_path(cr);
    cairo_fill(cr);

    // Aiming lines, then the seats over them.
    for (const auto& sp : g.speakers)
        line(cr, px(sp.xM), py(sp.yM), px(g.mlp.x), py(g.mlp.y), 0.5, kAim, true);

    const auto& st = plan.seating;
    for (int r = 1; r <= st.rows; ++r) {
        const double y = rowEyeDistance(plan, r);
        for (int j = 1; j <= st.seatsPerRow; ++j) {
            const double x = seatX(plan, j);
            const double inset = std::min(0.03, st.seatWidthM / 10);
            rectangle(cr, px(x - st.seatWidthM / 2 + inset), py(y - kSeatDepthM / 2), (st.seatWidthM - 2 * inset) * s,
                      kSeatDepthM * s, kSeat);
        }
        setColour(cr, kInk);
        text(cr, px(seatX(plan, 1) - st.seatWidthM / 2) - 4, py(y) + 2.5, "Row " + std::to_string(r), 7, Align::Right);
    }

    // The main listening position.
    line(cr, px(g.mlp.x) - 4, py(g.mlp.y) - 4, px(g.mlp.x) + 4, py(g.mlp.y) + 4, 1, {1, 1, 1});
    line(cr, px(g.mlp.x) - 4, py(g.mlp.y) + 4, px(g.mlp.x) + 4, py(g.mlp.y) - 4, 1, {1, 1, 1});

    // The projector: its body behind the lens.
    const double bodyWidth = 0.45;
    rectangle(cr, px(g.lens.x - bodyWidth / 2), py(g.lens.y), bodyWidth * s,
              std::max(plan.projector.bodyDepthM, 0.05) * s, kGrey);
    setColour(cr, kInk);
    text(cr, px(g.lens.x + bodyWidth / 2) + 3, py(g.lens.y) + 6, "Projector", 7);


    // First reflections on the side walls.
    for (const auto& r : g.report.reflections) {
        if (r.surface == Surface::Ceiling)
            continue;
        setColour(cr, kReflection);
        cairo_arc(cr, px(r.point.x), py(r.point.y), 3, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        const bool left = r.surface == Surface::LeftWall;
        text(cr, px(r.point.x) + (left ? 5 : -5), py(r.point.y) + 2.5, std::string(roleName(r.role)), 6,
             left ? Align::Left : Align::Right);
    }

    // Speakers.
    for (const auto& sp : g.speakers) {
        rectangle(cr, px(sp.xM) - 3, py(sp.yM) - 3, 6, 6, kSpeaker);
        setColour(cr, kSpeaker);
        // Labels of speakers at the screen wall go below them, clear of the width's dimension.
        text(cr, px(sp.xM) + 4, py(sp.yM) + (sp.yM < 0.3 ? 10 : -4), std::string(roleName(sp.role)), 6.5, Align::Left,
             true);
    }

    // The screen, then the walls over everything mounted on them.
    line(cr, px(g.screen.centreXM - half), py(0) + 2.5, px(g.screen.centreXM + half), py(0) + 2.5, 3, kGrey);
    setColour(cr, kInk);
    text(cr, px(g.screen.centreXM - half), py(0) + 11, "Screen", 7);
    outline(cr, px(0), py(0), W * s, L * s, 2.5, kInk);

    // Dimensions: width above, length on the left, the first row and the throw on the right.
    dimension(cr, px(0), py(0) - 12, px(W), py(0) - 12, W, unit);
    dimension(cr, px(0) - 14, py(0), px(0) - 14, py(L), L, unit);
    dimension(cr, px(W) + 16, py(0), px(W) + 16, py(rowEyeDistance(plan, 1)), rowEyeDistance(plan, 1), unit);
    if (g.lens.y > 0)
        dimension(cr, px(W) + 34, py(0), px(W) + 34, py(std::min(g.lens.y, L)), g.lens.y, unit);
}

void sectionView(cairo_t* cr, const PlanGeometry& g, const View& v, LengthUnit unit)
{
    const Plan& plan = g.plan;
    const double L = plan.room.lengthM, H = plan.room.heightM, s = v.scale;
    const auto px = [&](double y) { return v.originX + y * s; };
    const auto pz = [&](double z) { return v.originY + (H - z) * s; };
    const auto& st = plan.seating;

    // The beam between the lens and the image.
    setColour(cr, kBeam);
    cairo_move_to(cr, px(g.lens.y), pz(g.lens.z));
    cairo_line_to(cr, px(0), pz(g.screen.bottomM));
    cairo_line_to(cr, px(0), pz(g.screen.topM));
    cairo_close_path(cr);
    cairo_fill(cr);
    line(cr, px(g.lens.y), pz(g.lens.z), px(0), pz(g.screen.bottomM), 1, kBeamEdge);
    rectangle(cr, px(g.lens.y), pz(g.lens.z) - 0.12 * s, std::max(plan.projector.bodyDepthM, 0.05) * s, 0.24 * s,
              kGrey);

    // Risers: each row's platform runs from its front edge to the next row's.
    for (int r = 1; r <= st.rows; ++r) {
        const double riser = rowRiser(plan, r);
        if (riser <= 0)
            continue;
        const double from = std::max(0.0, frontEdge(plan, r));
        const double to = r < st.rows ? frontEdge(plan, r + 1) : L;
        rectangle(cr, px(from), pz(riser), (to - from) * s, riser * s, kLightGrey);
        outline(cr, px(from), pz(riser), (to - from) * s, riser * s, 0.5, kGrey);
        dimension(cr, px(from) + 8, pz(0), px(from) + 8, pz(riser), riser, unit);
    }

    // Sightlines of the rows behind the first to the screen's bottom edge, green when they
    // clear the head in front of the middle seat.
    const int middle = (st.seatsPerRow + 1) / 2;
    for (const auto& seat : g.report.seats) {
        if (seat.seat != middle || seat.row < 2)
            continue;
        const Point3 up = uprightEye(plan, seat.row, seat.seat);
        const Point3 back = reclinedEye(plan, seat.row, seat.seat);
        line(cr, px(up.y), pz(up.z), px(0), pz(g.screen.bottomM), 0.8,
             clears(*seat.sightlineClearanceM.upright) ? kGood : kBad);
        line(cr, px(back.y), pz(back.z), px(0), pz(g.screen.bottomM), 0.8,
             clears(*seat.sightlineClearanceM.reclined) ? kGood : kBad, true);
    }

    // Heads: upright (filled) and reclined (outline), the top of each at its head-top height.
    const double radius = 0.09;
    for (int r = 1; r <= st.rows; ++r) {
        const Point3 up = uprightEye(plan, r, middle);
        const Point3 back = reclinedEye(plan, r, middle);
        setColour(cr, kSeat);
        cairo_arc(cr, px(up.y), pz(up.z + st.headAboveEyeM - radius), radius * s, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.8);
        cairo_arc(cr, px(back.y), pz(back.z + st.headAboveEyeM - radius), radius * s, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        setColour(cr, kInk);
        text(cr, px(up.y), pz(0) + 9, "Row " + std::to_string(r), 6.5, Align::Centre);
    }

    // Room outline and screen.
    outline(cr, px(0), pz(H), L * s, H * s, 2.5, kInk);
    line(cr, px(0) + 2.5, pz(g.screen.bottomM), px(0) + 2.5, pz(g.screen.topM), 3, kGrey);

    dimension(cr, px(L) + 14, pz(0), px(L) + 14, pz(H), H, unit);
    dimension(cr, px(0) - 14, pz(0), px(0) - 14, pz(g.screen.bottomM), g.screen.bottomM, unit);
    dimension(cr, px(0) - 28, pz(0), px(0) - 28, pz(g.lens.z), g.lens.z, unit);
}

void legend(cairo_t* cr, PageSize page)
{
    double x = kMargin;
    const double y = page.height - 28;
    const auto swatch = [&](Colour c, const std::string& label) {
        rectangle(cr, x, y - 6, 7, 7, c);
        setColour(cr, kInk);
        text(cr, x + 10, y, label, 6.5);
        x += 10 + textWidth(cr, label, 6.5) + 10;
    };
    swatch(kSeat, "seats, heads (upright filled, reclined open)");
    swatch(kSpeaker, "speakers");
    swatch(kReflection, "first reflections");
    swatch(kBeam, "projector beam");
    swatch(kGood, "sightline clears");
    swatch(kBad, "blocked (dashed: reclined)");
}

}  // namespace

double pointsPerMetre(int scale)
{
    return kPointsPerInch / (kMetresPerInch * scale);
}

int drawingScale(const Plan& plan, PageSize page)
{
    const double L = plan.room.lengthM, W = plan.room.widthM, H = plan.room.heightM;
    const double tall = (page.height - kPlanTop - kBetweenDrawings - kBelowSection) / (L + H);
    const double wide = (page.width - 2 * kMargin - 2 * kDimensionSpace) / std::max(W, L);
    const double fits = std::min(tall, wide);
    for (const int scale : {10, 20, 25, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 1000}) {
        if (pointsPerMetre(scale) <= fits)
            return scale;
    }
    // A room too large for the plain scales gets its own, as far as an int reaches.
    const double scale = std::ceil(kPointsPerInch / (kMetresPerInch * fits));
    return scale < 1e9 ? static_cast<int>(scale) : 1000000000;
}

void drawingsPage(cairo_t* cr, const Plan& plan, const PlanReport& report, const SheetOptions& options, PageSize page)
{
    const int scale = drawingScale(plan, page);
    const double s = pointsPerMetre(scale);
    const PlanGeometry g{plan, report, screenGeometry(plan), mainListeningPosition(plan), lensPosition(plan),
                         effectiveSpeakers(plan)};
    const char* paper = options.paper == PaperSize::A4 ? "A4" : "Letter";
    pageHeader(cr, page, 1, "Plan view and section");
    setColour(cr, kInk);
    text(cr, kMargin, 58,
         "Scale 1:" + std::to_string(scale) + " on " + paper + " · lengths " +
             (options.units == LengthUnit::Metres ? "in metres" : "in feet and inches") +
             " · speakers aim at the main listening position (×)",
         8);

    const double L = plan.room.lengthM, W = plan.room.widthM, H = plan.room.heightM;
    text(cr, kMargin, kPlanTop - 22, "Plan view (from above; screen wall at the top)", 9, Align::Left, true);
    const View planV{(page.width - W * s) / 2, kPlanTop, s};
    planView(cr, g, planV, options.units);
    const double planBottom = kPlanTop + L * s;
    scaleBar(cr, planV.originX, planBottom + 12, s, options.units);

    const double sectionTop = planBottom + kBetweenDrawings;
    setColour(cr, kInk);
    text(cr, kMargin, sectionTop - 14, "Section (from the left wall; screen wall on the left)", 9, Align::Left, true);
    const View sectionV{(page.width - L * s) / 2, sectionTop, s};
    sectionView(cr, g, sectionV, options.units);
    scaleBar(cr, sectionV.originX, sectionTop + H * s + 22, s, options.units);
    legend(cr, page);
}

}  // namespace cinequill::planner::sheet
