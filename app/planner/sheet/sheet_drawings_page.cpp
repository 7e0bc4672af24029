// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 1: the room to scale, from above and from the side (sheet_views.h), one above the
// other at one scale, with the legend of their colours.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/sheet/sheet_views.h"

#include <algorithm>
#include <cmath>

namespace cinequill::planner::sheet {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMetresPerInch = 0.0254;
// Room left around the two drawings for titles, dimension lines and scale bars.
constexpr double kPlanTop = 100;
constexpr double kBetweenDrawings = 62;
constexpr double kBelowSection = 70;
// How near the paper's edge a view's dimension labels may come (any printer prints there).
constexpr double kPrintableEdge = 24;

void legend(cairo_t* cr, PageSize page)
{
    double x = kMargin;
    double y = page.height - 36;
    const auto swatch = [&](Colour c, const std::string& label) {
        if (x + 10 + textWidth(cr, label, 6.5) > page.width - kMargin) {
            x = kMargin;
            y += 10;
        }
        rectangle(cr, x, y - 6, 7, 7, c);
        setColour(cr, kInk);
        text(cr, x + 10, y, label, 6.5);
        x += 10 + textWidth(cr, label, 6.5) + 10;
    };
    swatch(kSeat, "seats, heads (upright filled, reclined open)");
    swatch(kSpeaker, "speakers");
    swatch(kReflection, "first reflections (open: ceiling)");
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
    // Each view centred on the page, its wider side's margin within the printable edge.
    const double usable = page.width - 2 * kPrintableEdge;
    const double wide = std::min((usable - 2 * std::max(kPlanViewMargins.left, kPlanViewMargins.right)) / W,
                                 (usable - 2 * std::max(kSectionViewMargins.left, kSectionViewMargins.right)) / L);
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
    const RoomDrawing room = RoomDrawing::of(plan, report, options.units);
    const char* paper = options.paper == PaperSize::A4 ? "A4" : "Letter";
    pageHeader(cr, page, 1,
               "Plan view and section · " + std::string(layoutName(plan.speakerLayout)) + " speakers");
    setColour(cr, kInk);
    text(cr, kMargin, 58,
         "Scale 1:" + std::to_string(scale) + " on " + paper + " · lengths " +
             (options.units == LengthUnit::Metres ? "in metres" : "in feet and inches") +
             " · speakers aim at the main listening position (×)",
         8);

    const double L = plan.room.lengthM, W = plan.room.widthM;
    text(cr, kMargin, kPlanTop - 22, "Plan view (from above; screen wall at the top)", 9, Align::Left, true);
    drawPlanView(cr, room, {(page.width - W * s) / 2, kPlanTop, s});

    const double sectionTop = kPlanTop + L * s + kBetweenDrawings;
    setColour(cr, kInk);
    text(cr, kMargin, sectionTop - 14, "Section (from the left wall; screen wall on the left)", 9, Align::Left, true);
    drawSectionView(cr, room, {(page.width - L * s) / 2, sectionTop, s});
    legend(cr, page);
}

}  // namespace cinequill::planner::sheet
