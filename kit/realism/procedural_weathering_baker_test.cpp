// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/procedural_weathering_baker.h"

#include <gtest/gtest.h>

#include <array>

namespace korvana {
namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(const std::vector<std::uint8_t>& map, std::int64_t dimension, int column, int row)
{
    const size_t p = 4 * static_cast<size_t>(row * dimension + column);
    return {map[p], map[p + 1], map[p + 2], map[p + 3]};
}

TEST(ProceduralWeatheringBaker, PresetRawValuesRoundTrip)
{
    const char* names[] = {"brushedTitanium", "pouredConcrete",   "warmBrickHearth",
                           "flutedWalnut",    "carbonFiberWeave", "artisanPorcelain"};
    ASSERT_EQ(allWeatheringPresets().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rawValue(allWeatheringPresets()[i]), names[i]);
        EXPECT_EQ(weatheringPresetFromRawValue(names[i]), allWeatheringPresets()[i]);
    }
    EXPECT_EQ(weatheringPresetFromRawValue("CarbonFiberWeave"), std::nullopt);
}

TEST(ProceduralWeatheringBaker, CarbonFiberWeavePixels)
{
    const auto set = ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 128, 4301);
    ASSERT_EQ(set.dimension, 128);
    struct Case {
        int column, row;
        std::optional<Rgba> colour, roughness;
        Rgba normal;
    };
    const Case cases[] = {
        {0, 0, Rgba{61, 63, 66, 255}, Rgba{45, 45, 45, 255}, {59, 59, 210, 255}},
        {2, 2, std::nullopt, std::nullopt, {127, 127, 255, 255}},
        {6, 0, Rgba{28, 28, 30, 255}, Rgba{91, 91, 91, 255}, {195, 195, 210, 255}},
        {3, 6, std::nullopt, std::nullopt, {127, 208, 226, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.column << ", " << c.row << ")");
        if (c.colour) {
            EXPECT_EQ(pixel(set.albedoRGBA, 128, c.column, c.row), *c.colour);
        }
        if (c.roughness) {
            EXPECT_EQ(pixel(set.roughnessRGBA, 128, c.column, c.row), *c.roughness);
        }
        EXPECT_EQ(pixel(set.normalRGBA, 128, c.column, c.row), c.normal);
    }
    // The weave is the same whatever the seed.
    EXPECT_EQ(ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 128, 1), set);
}

TEST(ProceduralWeatheringBaker, UnusableDimensionsGiveAnEmptySet)
{
    for (const std::int64_t dimension : {std::int64_t{0}, std::int64_t{-5}, ProceduralWeatheringBaker::maxDimension + 1}) {
        const auto set = ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::pouredConcrete, dimension, 4301);
        EXPECT_EQ(set, BakedPBRTextureSet{}) << dimension;
    }
    const auto one = ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 1, 4301);
    ASSERT_EQ(one.normalRGBA.size(), 4u);
    EXPECT_EQ(pixel(one.normalRGBA, 1, 0, 0), (Rgba{127, 127, 255, 255}));  // its own neighbour: flat
}

struct Mean {
    double r = 0, g = 0, b = 0, roughness = 0;
};

Mean meanOf(const BakedPBRTextureSet& set)
{
    Mean m;
    const size_t pixels = set.albedoRGBA.size() / 4;
    for (size_t p = 0; p < pixels; ++p) {
        m.r += set.albedoRGBA[4 * p] / 255.0;
        m.g += set.albedoRGBA[4 * p + 1] / 255.0;
        m.b += set.albedoRGBA[4 * p + 2] / 255.0;
        m.roughness += set.roughnessRGBA[4 * p] / 255.0;
    }
    m.r /= pixels;
    m.g /= pixels;
    m.b /= pixels;
    m.roughness /= pixels;
    return m;
}

// Every look is a complete, opaque, tileable set that reads as its name: tone and gloss of the
// whole map, and whether it has relief at all.
TEST(ProceduralWeatheringBaker, EveryPresetLooksLikeItsName)
{
    constexpr std::int64_t n = 64;
    for (const auto preset : allWeatheringPresets()) {
        SCOPED_TRACE(std::string(rawValue(preset)));
        const auto set = ProceduralWeatheringBaker::bake(preset, n, 4301);
        ASSERT_EQ(set.dimension, n);
        ASSERT_EQ(set.albedoRGBA.size(), static_cast<size_t>(4 * n * n));
        ASSERT_EQ(set.normalRGBA.size(), set.albedoRGBA.size());
        ASSERT_EQ(set.roughnessRGBA.size(), set.albedoRGBA.size());
        bool relief = false;
        for (size_t p = 0; p < static_cast<size_t>(n * n); ++p) {
            ASSERT_EQ(set.albedoRGBA[4 * p + 3], 255);
            ASSERT_EQ(set.normalRGBA[4 * p + 3], 255);
            ASSERT_EQ(set.roughnessRGBA[4 * p + 3], 255);
            ASSERT_EQ(set.roughnessRGBA[4 * p], set.roughnessRGBA[4 * p + 1]);
            ASSERT_EQ(set.roughnessRGBA[4 * p], set.roughnessRGBA[4 * p + 2]);
            ASSERT_GE(set.normalRGBA[4 * p + 2], 128);  // normals face out of the surface
            relief = relief || set.normalRGBA[4 * p] != 127 || set.normalRGBA[4 * p + 1] != 127;
        }
        EXPECT_TRUE(relief);
        EXPECT_EQ(ProceduralWeatheringBaker::bake(preset, n, 4301), set);

        const Mean m = meanOf(set);
        switch (preset) {
        case WeatheringMaterialPreset::brushedTitanium:  // light, cool grey metal, fairly glossy
            EXPECT_GT(m.r, 0.55);
            EXPECT_GE(m.b, m.r);
            EXPECT_LT(m.roughness, 0.45);
            break;
        case WeatheringMaterialPreset::pouredConcrete:  // mid grey, matte
            EXPECT_NEAR(m.r, m.b, 0.06);
            EXPECT_GT(m.r, 0.3);
            EXPECT_LT(m.r, 0.55);
            EXPECT_GT(m.roughness, 0.8);
            break;
        case WeatheringMaterialPreset::warmBrickHearth:  // red clay, matte
            EXPECT_GT(m.r, 1.6 * m.g);
            EXPECT_GT(m.g, m.b);
            EXPECT_GT(m.roughness, 0.7);
            break;
        case WeatheringMaterialPreset::flutedWalnut:  // dark brown wood, satin
            EXPECT_GT(m.r, m.g);
            EXPECT_GT(m.g, m.b);
            EXPECT_LT(m.r, 0.4);
            EXPECT_GT(m.roughness, 0.35);
            EXPECT_LT(m.roughness, 0.6);
            break;
        case WeatheringMaterialPreset::carbonFiberWeave:  // near black, glossy
            EXPECT_LT(m.r, 0.2);
            break;
        case WeatheringMaterialPreset::artisanPorcelain:  // off-white glaze, glossy
            EXPECT_GT(m.r, 0.8);
            EXPECT_LT(m.roughness, 0.2);
            break;
        }
        if (preset != WeatheringMaterialPreset::carbonFiberWeave) {
            EXPECT_NE(ProceduralWeatheringBaker::bake(preset, n, 77).albedoRGBA, set.albedoRGBA) << "seed has no effect";
        }
    }
}

}  // namespace
}  // namespace korvana
