// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/reel_frame_painter.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <utility>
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

// A reel's painter copies each frame's backdrop out of one it drew for the whole sweep of the
// glow; that must give the very pixels of a frame that draws all of itself, at every point of
// the sweep, for any frame size (the sweep is rounded to whole pixels).
TEST(ReelFramePainter, SharedBackdropPaintsTheSameFramesAsDrawingEachWhole)
{
    const struct {
        int w, h;
    } sizes[] = {{360, 640}, {101, 513}, {64, 64}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        const ReelFrameDesign design{size.w, size.h, {0.1, 0.9, 0.8}, nullptr};
        const ReelFramePainter shared(design);
        const ReelFramePainter whole(design, 0);
        ASSERT_TRUE(shared.hasBackdrop());
        ASSERT_FALSE(whole.hasBackdrop());
        const int stride = size.w * 4 + 16;  // rows with padding, as the encoder's buffers have
        for (const double t : {0.0, 0.013, 0.37, 0.5, 0.999, 1.0}) {
            SCOPED_TRACE(t);
            std::vector<std::uint8_t> a(std::size_t(stride) * size.h, 0x5a);
            std::vector<std::uint8_t> b(a);
            ASSERT_TRUE(shared.paint(a.data(), stride, t));
            ASSERT_TRUE(whole.paint(b.data(), stride, t));
            EXPECT_TRUE(a == b);
            std::vector<std::uint8_t> single(a.size(), 0x5a);
            ASSERT_TRUE(paintReelFrame(single.data(), stride, design, t));
            EXPECT_TRUE(single == b);
        }
    }
}

// The glow sweeps from 0.3 w to 0.7 w: the brightest column of a row through its centre.
TEST(ReelFramePainter, GlowSweepsAcrossTheFrame)
{
    const ReelFramePainter painter({kW, kH, {0.1, 0.9, 0.8}, nullptr});
    for (const auto& [t, centre] : {std::pair{0.0, 0.3 * kW}, std::pair{0.5, 0.5 * kW}, std::pair{1.0, 0.7 * kW}}) {
        SCOPED_TRACE(t);
        Frame f;
        ASSERT_TRUE(painter.paint(f.bgra.data(), kW * 4, t));
        const int row = int(0.45 * kH) + 3;  // 0.55 h up from the bottom, off the guide lines
        int brightest = -1;
        int best = -1;
        for (int x = 0; x < kW; ++x) {
            const int green = f.bgra[(std::size_t(row) * kW + x) * 4 + 1];
            if (green > best) {
                best = green;
                brightest = x;
            }
        }
        EXPECT_NEAR(brightest, centre, 45);  // flat inside the glow's inner circle (radius 40)
    }
}

// Frames too large for the shared backdrop, and snapshot frames, draw all of themselves.
TEST(ReelFramePainter, KeepsABackdropOnlyWhereItFits)
{
    const ReelFrameDesign glow{kW, kH, {0.1, 0.9, 0.8}, nullptr};
    const std::size_t backdropBytes = std::size_t(kW + 144) * kH * 4;  // the sweep is 0.4 w
    EXPECT_TRUE(ReelFramePainter(glow, backdropBytes).hasBackdrop());
    EXPECT_FALSE(ReelFramePainter(glow, backdropBytes - 1).hasBackdrop());
    EXPECT_TRUE(ReelFramePainter({1080, 1920, {0.1, 0.9, 0.8}, nullptr}).hasBackdrop());
    TwoColourImage image(40, 40, true);
    EXPECT_FALSE(ReelFramePainter({kW, kH, {0.1, 0.9, 0.8}, image.surface}).hasBackdrop());
}

}  // namespace
}  // namespace korvana
