// SPDX-License-Identifier: GPL-3.0-or-later
//
// The mounting sheet's four pages, each drawn onto the current page of cr.
#pragma once

#include "planner/report.h"
#include "planner/sheet/mounting_sheet.h"

#include <cairo.h>

namespace cinequill::planner::sheet {

struct PageSize {
    double width;  // points
    double height;
};

inline constexpr double kMargin = 40;
// The sheet's pages, in the order writeMountingSheet draws them.
inline constexpr int kPageCount = 4;

// The paper's size in PDF points.
constexpr PageSize pageOf(PaperSize paper)
{
    return paper == PaperSize::A4 ? PageSize{595.2756, 841.8898} : PageSize{612, 792};
}

// The paper scale 1:N both drawings of page 1 use: the plainest architect's scale at which the
// plan view and the section fit the page one above the other.
int drawingScale(const Plan& plan, PageSize page);
double pointsPerMetre(int scale);

void drawingsPage(cairo_t* cr, const Plan& plan, const PlanReport& report, const SheetOptions& options, PageSize page);
void positionsPage(cairo_t* cr, const Plan& plan, const SheetOptions& options, PageSize page);
void checksPage(cairo_t* cr, const Plan& plan, const PlanReport& report, const SheetOptions& options, PageSize page);
void bassPage(cairo_t* cr, const Plan& plan, const SheetOptions& options, PageSize page);

// The page's title line and its number ("page 2 of 4").
void pageHeader(cairo_t* cr, PageSize page, int number, const std::string& title);

}  // namespace cinequill::planner::sheet
