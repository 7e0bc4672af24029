// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the frames of the showcase reel with Cairo into BGRA (premultiplied ARGB32) buffers
// that the caller owns, without an intermediate image. A ReelFramePainter paints every frame
// of one reel: the glow design's backdrop (the dark fill under the accent glow) changes from
// frame to frame only in where the glow stands, so the painter draws it once, wide enough for
// the glow's whole sweep, and each frame copies its own window of it before the guide lines,
// the band, the bar and the badge go on top.
//
//   korvana::ReelFramePainter painter({1080, 1920, {0.08, 0.88, 0.78}, nullptr});
//   painter.paint(bytes, stride, /*t=*/0.0);
//   korvana::paintReelFrame(bytes, stride, design, /*t=*/1.0);   // a single frame
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace korvana {

struct ReelFrameDesign {
    int width = 0;
    int height = 0;
    std::array<double, 3> accentRGB{};
    // An ARGB32 image surface of the 3D view, or null for the glow design.
    cairo_surface_t* snapshot = nullptr;
};

class ReelFramePainter {
public:
    // The shared backdrop is kept only up to this size; larger frames draw their glow each time.
    static constexpr std::size_t kDefaultBackdropLimitBytes = 64u << 20;

    explicit ReelFramePainter(const ReelFrameDesign& design, std::size_t backdropLimitBytes = kDefaultBackdropLimitBytes);

    // t runs from 0 on the first frame to 1 on the last. The picture's origin is its
    // bottom-left corner; the first row of memory is its top. Returns false when Cairo cannot
    // wrap the buffer (the buffer is then left as it was). May be called from several threads.
    bool paint(std::uint8_t* bgra, int stride, double t) const;

    // Whether the frames copy a shared backdrop (false: each frame draws all of itself).
    bool hasBackdrop() const { return !m_backdrop.empty(); }

private:
    bool paintBand(std::uint8_t* rowsStart, int stride, double t, int firstRow, int rows) const;

    ReelFrameDesign m_design;
    int m_sweep = 0;  // how far the glow's centre travels over the reel, in whole pixels
    std::vector<std::uint32_t> m_backdrop;  // width + m_sweep pixels a row, top row first
};

// One frame on its own (draws what a painter would share).
bool paintReelFrame(std::uint8_t* bgra, int stride, const ReelFrameDesign& design, double t);

}  // namespace korvana
