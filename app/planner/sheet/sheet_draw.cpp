// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/sheet_draw.h"

#include "planner/text_format.h"

#include <cmath>

namespace cinequill::planner::sheet {

namespace {

// DejaVu Sans carries the check marks the sheet writes (✓ ✗), the degree sign and the arrows.
constexpr const char* kFont = "DejaVu Sans";

// text() and textWidth() both set the font through here, so a measured width always matches the
// face that is drawn.
void selectFont(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Fills a 4 pt-long triangle with its tip at (x, y) and its base toward (towardX, towardY), 1.8 pt
// either side of the line. The result is an arrow pointing outward at that end. A zero-length line
// returns early, avoiding a division by zero.
void arrowHead(cairo_t* cr, double x, double y, double towardX, double towardY)
{
    const double dx = towardX - x, dy = towardY - y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0)
        return;
    const double ux = dx / length, uy = dy / length;
    const double size = 4;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + ux * size - uy * size * 0.45, y + uy * size + ux * size * 0.45);
    cairo_line_to(cr, x + ux * size + uy * size * 0.45, y + uy * size - ux * size * 0.45);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void setColour(cairo_t* cr, Colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

double textWidth(cairo_t* cr, const std::string& utf8, double size, bool bold)
{
    selectFont(cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // The advance width, not the ink bounds, is returned, so it includes side bearings. The
    // selected font also stays set, which text() relies on for cairo_show_text.
    return extents.x_advance;
}

void text(cairo_t* cr, double x, double y, const std::string& utf8, double size, Align align, bool bold)
{
    const double width = textWidth(cr, utf8, size, bold);
    const double left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, utf8.c_str());
    // cairo_show_text leaves a current point; clearing the path stops the next line or stroke from
    // starting at the text's end.
    cairo_new_path(cr);
}

void line(cairo_t* cr, double x1, double y1, double x2, double y2, double width, Colour c, bool dashed)
{
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    if (dashed) {
        const double dashes[] = {4, 3};
        cairo_set_dash(cr, dashes, 2, 0);
    }
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    // The dash is reset after every line so later strokes, including outline's, come out solid.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void rectangle(cairo_t* cr, double x, double y, double w, double h, Colour fill)
{
    setColour(cr, fill);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void outline(cairo_t* cr, double x, double y, double w, double h, double width, Colour c)
{
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_rectangle(cr, x, y, w, h);
    cairo_stroke(cr);
}

void dimensionLine(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    line(cr, x1, y1, x2, y2, 0.6, kGrey);
    arrowHead(cr, x1, y1, x2, y2);
    arrowHead(cr, x2, y2, x1, y1);
}

void scaleBar(cairo_t* cr, double x, double y, double pointsPerMetre, LengthUnit unit)
{
    // Whole steps of a metre or a foot, about 100 points long in all.
    const double step = unit == LengthUnit::Metres ? 1.0 : 0.3048;
    const char* unitName = unit == LengthUnit::Metres ? "m" : "ft";
    int perStep = 1;
    // Doubles the step until one step is at least 20 pt. At 1:100 (28.35 pt/m), a metre step stays
    // at 1 m, giving a 113 pt bar labelled 0 to 4 m. A foot is 8.64 pt, so the step doubles to 4
    // ft (34.6 pt) and the labels run 0 to 16 ft.
    while (step * perStep * pointsPerMetre < 20)
        perStep *= 2;
    const int steps = 4;
    const double stepPoints = step * perStep * pointsPerMetre;
    for (int i = 0; i < steps; ++i)
        rectangle(cr, x + i * stepPoints, y, stepPoints, 4, i % 2 == 0 ? kInk : Colour{1, 1, 1});
    outline(cr, x, y, steps * stepPoints, 4, 0.5, kInk);
    setColour(cr, kInk);
    for (int i = 0; i <= steps; ++i)
        text(cr, x + i * stepPoints, y + 12, std::to_string(i * perStep) + (i == steps ? std::string(" ") + unitName : ""),
             6.5, Align::Centre);
}

}  // namespace cinequill::planner::sheet
