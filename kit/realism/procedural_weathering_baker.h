// SPDX-License-Identifier: GPL-3.0-or-later
//
// ProceduralWeatheringBaker: bakes small physically based texture sets (colour, tangent-space
// normal and roughness maps, 8-bit RGBA each) for six material looks, entirely in memory and
// from fixed formulas, so the application ships no texture files. Equal arguments give equal
// bytes on every machine.
//
//   auto set = korvana::ProceduralWeatheringBaker::bake(
//       korvana::WeatheringMaterialPreset::carbonFiberWeave, 128, 4301);
//   // set.albedoRGBA[0..3] == {61, 63, 66, 255}: the raised weave cell in the top-left corner
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvana {

enum class WeatheringMaterialPreset {
    brushedTitanium,
    pouredConcrete,
    warmBrickHearth,
    flutedWalnut,
    carbonFiberWeave,
    artisanPorcelain,
};

std::string_view rawValue(WeatheringMaterialPreset preset);
std::optional<WeatheringMaterialPreset> weatheringPresetFromRawValue(std::string_view raw);
const std::vector<WeatheringMaterialPreset>& allWeatheringPresets();

struct BakedPBRTextureSet {
    std::int64_t dimension = 0;            // width and height of every map in pixels
    std::vector<std::uint8_t> albedoRGBA;     // 4 x dimension^2, rows top to bottom
    std::vector<std::uint8_t> normalRGBA;     // tangent-space normal as bytes, alpha 255
    std::vector<std::uint8_t> roughnessRGBA;  // roughness as grey, alpha 255

    bool operator==(const BakedPBRTextureSet&) const = default;
};

namespace ProceduralWeatheringBaker {

// Largest dimension bake accepts (a 4096 x 4096 set takes 192 MiB).
inline constexpr std::int64_t maxDimension = 4096;

// Bakes the three maps at dimension x dimension pixels. The seed varies the noise of the
// organic looks; the carbon-fibre weave does not depend on it. A dimension below 1 or above
// maxDimension gives an empty set of dimension 0.
BakedPBRTextureSet bake(WeatheringMaterialPreset preset, std::int64_t dimension, std::uint64_t seed);

}  // namespace ProceduralWeatheringBaker

}  // namespace korvana
