// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/reel_frame_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The accent glow over the dark fill, its centre at (cx, 0.55 h): everything under the guide
// lines. Nothing of the glow inside its inner circle or outside its outer one.
void drawBackdrop(cairo_t* cr, double w, double h, double cx, double r, double g, double b)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.04, 0.06, 0.10, 1.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double cy = 0.55 * h;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 40.0, cx, cy, 0.85 * w);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, r, g, b, 0.52);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.04, 0.07, 0.12, 0.0);
    cairo_pattern_set_extend(glow, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
}

void drawGuideLines(cairo_t* cr, double w, double h, double r, double g, double b)
{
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


// The glow's centre moves from 0.3 w to 0.7 w over the reel, in whole pixels, so every
// frame's backdrop is a window of one drawn backdrop.
int sweepOf(const ReelFrameDesign& design)
{
    return int(std::lround(0.4 * design.width));
}

int glowShift(int sweep, double t)
{
    return int(std::lround(sweep * std::clamp(t, 0.0, 1.0)));
}

// A Cairo context over rows [firstRow, firstRow + rows) of a frame whose memory starts at that
// first row, with y growing upwards from the bottom edge of the whole frame.
struct BandContext {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;

    BandContext(std::uint8_t* rowsStart, int width, int stride, double frameHeight, int firstRow, int rows)
    {
        surface = cairo_image_surface_create_for_data(rowsStart, CAIRO_FORMAT_ARGB32, width, rows, stride);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
            return;
        cr = cairo_create(surface);
        cairo_translate(cr, 0, frameHeight - firstRow);
        cairo_scale(cr, 1, -1);
    }
    ~BandContext()
    {
        if (cr)
            cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    BandContext(const BandContext&) = delete;
    BandContext& operator=(const BandContext&) = delete;
};

}  // namespace

ReelFramePainter::ReelFramePainter(const ReelFrameDesign& design, std::size_t backdropLimitBytes)
    : m_design(design)
    , m_sweep(sweepOf(design))
{
    if (design.snapshot || design.width <= 0 || design.height <= 0)
        return;
    const std::size_t width = std::size_t(design.width) + std::size_t(m_sweep);
    if (width * std::size_t(design.height) * 4 > backdropLimitBytes)
        return;
    std::vector<std::uint32_t> backdrop(width * std::size_t(design.height));
    BandContext band(reinterpret_cast<std::uint8_t*>(backdrop.data()), int(width), int(width * 4), design.height, 0,
                     design.height);
    if (!band.cr)
        return;
    const auto [r, g, b] = design.accentRGB;
    // The glow at the end of its sweep: frame t's window starts glowShift(t) columns short of it.
    drawBackdrop(band.cr, design.width, design.height, 0.3 * design.width + m_sweep, r, g, b);
    cairo_surface_flush(band.surface);
    m_backdrop = std::move(backdrop);
}

// Paints rows [firstRow, firstRow + rows) of the frame (rows counted from the top) into memory
// that starts at that first row.
bool ReelFramePainter::paintBand(std::uint8_t* rowsStart, int stride, double t, int firstRow, int rows) const
{
    const ReelFrameDesign& design = m_design;
    BandContext band(rowsStart, design.width, stride, design.height, firstRow, rows);
    if (!band.cr)
        return false;
    cairo_t* cr = band.cr;
    const double w = design.width;
    const double h = design.height;
    const auto [r, g, b] = design.accentRGB;

    if (design.snapshot) {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0.04, 0.06, 0.10, 1.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        drawSnapshot(cr, design.snapshot, w, h, t, firstRow);
    } else {
        const int shift = glowShift(m_sweep, t);
        if (!m_backdrop.empty()) {
            const std::size_t backdropWidth = std::size_t(design.width) + std::size_t(m_sweep);
            const std::uint32_t* from = m_backdrop.data() + std::size_t(firstRow) * backdropWidth + (m_sweep - shift);
            for (int row = 0; row < rows; ++row, from += backdropWidth)
                std::memcpy(rowsStart + std::size_t(row) * stride, from, std::size_t(design.width) * 4);
            cairo_surface_mark_dirty(band.surface);
        } else {
            drawBackdrop(cr, w, h, 0.3 * w + shift, r, g, b);
        }
        drawGuideLines(cr, w, h, r, g, b);
    }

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
    return true;
}

bool ReelFramePainter::paint(std::uint8_t* bgra, int stride, double t) const
{
    // Drawing the glow or a scaled snapshot touches every pixel with real work; such frames,
    // when large, are painted in bands of rows by a few threads at once (each pixel comes out
    // the same). A frame over a shared backdrop is mostly a copy and stays on one thread.
    const bool heavy = m_design.snapshot || m_backdrop.empty();
    const int bands = heavy && m_design.height >= 512 ? kBands : 1;
    const int rowsPerBand = (m_design.height + bands - 1) / bands;
    std::vector<std::thread> helpers;
    std::atomic<bool> ok = true;
    for (int band = 1; band < bands; ++band) {
        const int first = band * rowsPerBand;
        const int rows = std::min(rowsPerBand, m_design.height - first);
        if (rows <= 0)
            break;
        helpers.emplace_back([&, first, rows] {
            if (!paintBand(bgra + std::size_t(first) * stride, stride, t, first, rows))
                ok = false;
        });
    }
    if (!paintBand(bgra, stride, t, 0, std::min(rowsPerBand, m_design.height)))
        ok = false;
    for (auto& helper : helpers)
        helper.join();
    return ok;
}

bool paintReelFrame(std::uint8_t* bgra, int stride, const ReelFrameDesign& design, double t)
{
    return ReelFramePainter(design, 0).paint(bgra, stride, t);
}

}  // namespace korvana
