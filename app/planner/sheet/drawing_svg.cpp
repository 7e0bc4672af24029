// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/drawing_svg.h"

#include "planner/report.h"
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_output.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/sheet/sheet_views.h"

namespace cinequill::planner {

namespace {

// One point is 25.4/72 ≈ 0.3528 mm. The SVG's size and user unit are millimetres, while the
// drawing code uses points.
constexpr double kMillimetresPerPoint = 25.4 / 72;
// Around the drawing's extent, and the title line above it (points).
constexpr double kPadding = 8;
constexpr double kTitle = 16;

}  // namespace

// Uses the sheet's page for this paper, so the SVG matches page 1's scale.
int drawingScale(const Plan& plan, PaperSize paper)
{
    return sheet::drawingScale(plan, sheet::pageOf(paper));
}

std::optional<std::string> writeDrawingSvg(const Plan& plan, const std::string& path, const DrawingOptions& options)
{
    using namespace sheet;
    // Validation comes before any file is opened, so a refused plan leaves nothing behind.
    if (const auto refused = validatePlan(plan))
        return "the plan is refused: " + *refused;
    const PlanReport report = computeReport(plan);
    const int scale = drawingScale(plan, options.paper);
    const RoomDrawing room = RoomDrawing::of(plan, report, options.units);
    const bool planView = options.view == DrawingView::Plan;

    // Lay the view out from a transform at the origin, then move it inside the padding.
    const Transform atOrigin{0, 0, pointsPerMetre(scale)};
    const Box extent = planView ? planViewExtent(room, atOrigin) : sectionViewExtent(room, atOrigin);
    // Shifts the laid-out view so its extent's left and top edges land at the padding, with the
    // title band above. An extent whose left edge is −1.5 pt gets an x offset of 9.5 pt.
    const Transform at{kPadding - extent.left, kPadding + kTitle - extent.top, atOrigin.pointsPerMetre};
    const double width = extent.width() + 2 * kPadding;
    const double height = extent.height() + 2 * kPadding + kTitle;

    SurfaceFile out(path, SurfaceFile::Kind::Svg, width * kMillimetresPerPoint, height * kMillimetresPerPoint);
    cairo_t* cr = out.context();
    if (!cr)
        return out.error();
    // The drawing code works in points.
    cairo_scale(cr, kMillimetresPerPoint, kMillimetresPerPoint);
    setColour(cr, kInk);
    text(cr, kPadding, kPadding + 9,
         std::string(planView ? "Plan view (from above; screen wall at the top)" : "Section (from the left wall; screen wall on the left)") +
             " · scale 1:" + std::to_string(scale) + " · lengths " +
             (options.units == LengthUnit::Metres ? "in metres" : "in feet and inches"),
         8, Align::Left, true);
    if (planView)
        drawPlanView(cr, room, at);
    else
        drawSectionView(cr, room, at);
    // commit is what puts the finished file at the path, and it reports any failure.
    return out.commit();
}

}  // namespace cinequill::planner
