// SPDX-License-Identifier: GPL-3.0-or-later
//
// The drawing pieces the mounting sheet's pages share: text in the sheet's font, lines, scale
// bars and dimension lines. Page coordinates are PDF points (1/72 inch), y down.
#pragma once

#include "planner/positions.h"

#include <cairo.h>

#include <string>

namespace cinequill::planner::sheet {

struct Colour {
    double r, g, b;
};

inline constexpr Colour kInk{0, 0, 0};
inline constexpr Colour kGrey{0.45, 0.45, 0.45};
inline constexpr Colour kLightGrey{0.82, 0.82, 0.82};
inline constexpr Colour kSeat{0.18, 0.42, 0.82};
inline constexpr Colour kSpeaker{0.72, 0.10, 0.12};
inline constexpr Colour kAim{0.92, 0.62, 0.62};
inline constexpr Colour kBeam{1.0, 0.93, 0.55};
inline constexpr Colour kBeamEdge{0.80, 0.62, 0.0};
inline constexpr Colour kReflection{0.95, 0.50, 0.05};
inline constexpr Colour kGood{0.10, 0.55, 0.20};
inline constexpr Colour kBad{0.85, 0.12, 0.12};

enum class Align { Left, Centre, Right };

void setColour(cairo_t* cr, Colour c);
// Text with its baseline at y.
void text(cairo_t* cr, double x, double y, const std::string& utf8, double size, Align align = Align::Left,
          bool bold = false);
double textWidth(cairo_t* cr, const std::string& utf8, double size, bool bold = false);
void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Colour c, bool dashed = false);
void rectangle(cairo_t* cr, double x, double y, double w, double h, Colour fill);
void outline(cairo_t* cr, double x, double y, double w, double h, double width, Colour c);

// A dimension line between two page points with arrow ends (its label is placed with the
// drawing's other labels, see sheet_labels.h).
void dimensionLine(cairo_t* cr, double x1, double y1, double x2, double y2);

// A scale bar with its left end at (x, y), for scale points per metre.
void scaleBar(cairo_t* cr, double x, double y, double pointsPerMetre, LengthUnit unit);

}  // namespace cinequill::planner::sheet
