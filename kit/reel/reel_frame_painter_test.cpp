// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/reel_frame_painter.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

namespace korvana {
namespace {

constexpr int kW = 360, kH = 640;

// A two-colour snapshot: red then blue, split across its width or its height.
struct TwoColourImage {
    std::vector<std::uint32_t> pixels;
    cairo_surface_t* surface = nullptr;
    TwoColourImage(int w, int h, bool splitAcross)
        : pixels(std::size_t(w) * h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * w + x] = (splitAcross ? x < w / 2 : y < h / 2) ? 0xffff0000u : 0xff0000ffu;
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, w, h, w * 4);
    }
    ~TwoColourImage() { cairo_surface_destroy(surface); }
};

struct Frame {
    std::vector<std::uint8_t> bgra = std::vector<std::uint8_t>(std::size_t(kW) * 4 * kH);
    bool redAt(int x, int row) const { return bgra[(std::size_t(row) * kW + x) * 4 + 2] > bgra[(std::size_t(row) * kW + x) * 4]; }
};

TEST(ReelFramePainter, WideSnapshotFillsTheHeightAndPansRight)
{
    // 4:1 image: drawn 640 x zoom high, 4 times as wide, x = (W - dw)(0.45 + 0.1 t).
    TwoColourImage image(400, 100, true);
    for (const auto& [t, edge] : {std::pair{0.0, -990.0 + 1280.0}, std::pair{1.0, (360 - 2790.4) * 0.55 + 1395.2}}) {
        SCOPED_TRACE(t);
        Frame f;
        ASSERT_TRUE(paintReelFrame(f.bgra.data(), kW * 4, {kW, kH, {0.1, 0.9, 0.8}, image.surface}, t));
        EXPECT_TRUE(f.redAt(int(edge) - 3, 100));
        EXPECT_FALSE(f.redAt(int(edge) + 3, 100));
    }
}

TEST(ReelFramePainter, TallSnapshotFillsTheWidthUpright)
{
    // 1:4 image: 360 wide and 1440 high, centred, so its top (red) half ends 320 rows down.
    TwoColourImage image(100, 400, false);
    Frame f;
    ASSERT_TRUE(paintReelFrame(f.bgra.data(), kW * 4, {kW, kH, {0.1, 0.9, 0.8}, image.surface}, 0.0));
    EXPECT_TRUE(f.redAt(180, 300));
    EXPECT_FALSE(f.redAt(180, 340));
}

}  // namespace
}  // namespace korvana
