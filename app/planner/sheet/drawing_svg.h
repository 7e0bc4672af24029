// SPDX-License-Identifier: GPL-3.0-or-later
//
// The mounting sheet's drawings as SVG for a builder's own tools: the plan view or the
// section, drawn by the same code as the sheet's first page, at the sheet's scale for the given
// paper, with the same geometry, colours, labels, dimension lines and scale bar. The document's
// width and height are in millimetres and so is its user unit: a length L metres at scale 1:N
// measures L·1000/N in it.
//
// As with the sheet, the file at the path is replaced only once the drawing is complete, and a
// refused plan writes nothing. Safe to call from any thread.
//
//   cinequill::planner::DrawingOptions options;
//   options.view = cinequill::planner::DrawingView::Section;
//   if (auto error = cinequill::planner::writeDrawingSvg(plan, "section.svg", options)) ...
#pragma once

#include "planner/plan.h"
#include "planner/sheet/mounting_sheet.h"

#include <optional>
#include <string>

namespace cinequill::planner {

enum class DrawingView { Plan, Section };

struct DrawingOptions {
    LengthUnit units = LengthUnit::Metres;
    PaperSize paper = PaperSize::A4;  // the scale is the sheet's on this paper
    DrawingView view = DrawingView::Plan;
};

// The scale 1:N the drawings of a plan use on the given paper, the same as the sheet's page 1.
int drawingScale(const Plan& plan, PaperSize paper);

std::optional<std::string> writeDrawingSvg(const Plan& plan, const std::string& path, const DrawingOptions& options);

}  // namespace cinequill::planner
