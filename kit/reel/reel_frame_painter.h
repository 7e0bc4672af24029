// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws one frame of the showcase reel with Cairo into a BGRA (premultiplied ARGB32) buffer
// that the caller owns, without an intermediate image.
//
//   korvana::ReelFrameDesign design{1080, 1920, {0.08, 0.88, 0.78}, nullptr};
//   korvana::paintReelFrame(bytes, stride, design, /*t=*/0.0);
#pragma once

#include <array>
#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace korvana {

struct ReelFrameDesign {
    int width = 0;
    int height = 0;
    std::array<double, 3> accentRGB{};
    // An ARGB32 image surface of the 3D view, or null for the glow design.
    cairo_surface_t* snapshot = nullptr;
};

// t runs from 0 on the first frame to 1 on the last. The picture's origin is its bottom-left
// corner; the first row of memory is its top. Returns false when Cairo cannot wrap the buffer
// (the buffer is then left as it was).
bool paintReelFrame(std::uint8_t* bgra, int stride, const ReelFrameDesign& design, double t);

}  // namespace korvana
