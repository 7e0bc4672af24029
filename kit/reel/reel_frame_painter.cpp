// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/reel_frame_painter.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <numbers>
#include <thread>
#include <vector>

namespace korvana {

namespace {

constexpr int kBands = 4;

void drawSnapshot(cairo_t* cr, cairo_surface_t* image, double w, double h, double t, double rowOffset)
{
    const double iw = cairo_image_surface_get_width(image);
    const double ih = cairo_image_surface_get_height(image);
    const double zoom = 1.0 + 0.09 * t;
    const double imageAspect = iw / std::max(ih, 1.0);
    const double frameAspect = w / h;
    double dw, dh;
    if (imageAspect > frameAspect) {
        dh = h * zoom;
        dw = dh * imageAspect;
    } else {
        dw = w * zoom;
        dh = dw / imageAspect;
    }
    const double x = (w - dw) * (0.45 + 0.1 * t);
    const double y = (h - dh) * 0.5;
    if (iw <= 0 || ih <= 0)
        return;
    // The image is drawn upright, so place it in top-left coordinates.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_translate(cr, x, h - (y + dh) - rowOffset);
    cairo_scale(cr, dw / iw, dh / ih);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, iw, ih);
    cairo_fill(cr);
    cairo_restore(cr);
}

void drawGlow(cairo_t* cr, double w, double h, double t, double r, double g, double b)
{
    const double cx = w * (0.3 + 0.4 * t);
    const double cy = 0.55 * h;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 40.0, cx, cy, 0.85 * w);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, r, g, b, 0.52);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.04, 0.07, 0.12, 0.0);
    // Nothing inside the inner circle or outside the outer one.
    cairo_pattern_set_extend(glow, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    for (int k = 0; k < 12; ++k) {
        const double y = 0.15 * h + 0.06 * h * k;
        cairo_move_to(cr, 80.0, y);
        cairo_line_to(cr, w - 80.0, y);
    }
    cairo_set_source_rgba(cr, r, g, b, 0.25);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
}

void pill(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, pi / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, pi / 2, pi);
    cairo_arc(cr, x + radius, y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}


// Paints rows [firstRow, firstRow + rows) of the frame (rows counted from the top) into memory
// that starts at that first row.
bool paintBand(std::uint8_t* rowsStart, int stride, const ReelFrameDesign& design, double t, int firstRow, int rows)
{
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(rowsStart, CAIRO_FORMAT_ARGB32, design.width, rows, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    const double w = design.width;
    const double h = design.height;
    const auto [r, g, b] = design.accentRGB;

    // y grows upwards from the bottom edge of the whole frame.
    cairo_translate(cr, 0, h - firstRow);
    cairo_scale(cr, 1, -1);

    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.04, 0.06, 0.10, 1.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    if (design.snapshot)
        drawSnapshot(cr, design.snapshot, w, h, t, firstRow);
    else
        drawGlow(cr, w, h, t, r, g, b);

    cairo_rectangle(cr, 0, 0, w, 320);
    cairo_set_source_rgba(cr, 0.02, 0.04, 0.07, 0.72);
    cairo_fill(cr);

    cairo_rectangle(cr, 72, 120, (w - 144) * std::max(t, 0.05), 10);
    cairo_set_source_rgba(cr, r, g, b, 0.92);
    cairo_fill(cr);

    pill(cr, 72, 158, 340, 64, 32);
    cairo_set_source_rgba(cr, r, g, b, 0.22);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, r, g, b, 0.85);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace

bool paintReelFrame(std::uint8_t* bgra, int stride, const ReelFrameDesign& design, double t)
{
    // The glow is a per-pixel gradient over the whole picture; bands of rows are independent,
    // so large frames are painted by a few threads at once (each pixel comes out the same).
    const int bands = design.height >= 512 ? kBands : 1;
    const int rowsPerBand = (design.height + bands - 1) / bands;
    std::vector<std::thread> helpers;
    std::atomic<bool> ok = true;
    for (int band = 1; band < bands; ++band) {
        const int first = band * rowsPerBand;
        const int rows = std::min(rowsPerBand, design.height - first);
        if (rows <= 0)
            break;
        helpers.emplace_back([&, first, rows] {
            if (!paintBand(bgra + std::size_t(first) * stride, stride, design, t, first, rows))
                ok = false;
        });
    }
    if (!paintBand(bgra, stride, design, t, 0, std::min(rowsPerBand, design.height)))
        ok = false;
    for (auto& helper : helpers)
        helper.join();
    return ok;
}

}  // namespace korvana
