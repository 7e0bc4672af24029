// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/procedural_weathering_baker.h"

#include "core/raw_value_table.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace korvana {

namespace {

struct PresetName {
    WeatheringMaterialPreset preset;
    std::string_view rawValue;
};

constexpr std::array<PresetName, 6> kPresetNames{{
    {WeatheringMaterialPreset::brushedTitanium, "brushedTitanium"},
    {WeatheringMaterialPreset::pouredConcrete, "pouredConcrete"},
    {WeatheringMaterialPreset::warmBrickHearth, "warmBrickHearth"},
    {WeatheringMaterialPreset::flutedWalnut, "flutedWalnut"},
    {WeatheringMaterialPreset::carbonFiberWeave, "carbonFiberWeave"},
    {WeatheringMaterialPreset::artisanPorcelain, "artisanPorcelain"},
}};

}  // namespace

std::string_view rawValue(WeatheringMaterialPreset preset)
{
    return kPresetNames[static_cast<size_t>(preset)].rawValue;
}

std::optional<WeatheringMaterialPreset> weatheringPresetFromRawValue(std::string_view raw)
{
    return caseForRawValue(kPresetNames, raw, &PresetName::preset);
}

const std::vector<WeatheringMaterialPreset>& allWeatheringPresets()
{
    static const std::vector<WeatheringMaterialPreset> all = [] {
        std::vector<WeatheringMaterialPreset> v;
        for (const auto& p : kPresetNames)
            v.push_back(p.preset);
        return v;
    }();
    return all;
}

namespace {

// What one pixel of a look is made of before it becomes bytes.
struct Texel {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float height = 0.0f;
    float roughness = 0.0f;
};

constexpr float kTwoPi = 6.2831853f;

// Transcendentals in double, rounded once, so the bytes do not depend on a libm's float paths.
float sinf32(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }

float fract(float x) { return x - std::floor(x); }

std::int64_t wrapIndex(std::int64_t i, std::int64_t period) { return ((i % period) + period) % period; }

// A well-mixed 64-bit hash of the seed and a lattice point, as a float in [0, 1).
float lattice(std::uint64_t seed, std::int64_t x, std::int64_t y, std::uint64_t salt = 0)
{
    std::uint64_t z = seed ^ (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL) ^
                      (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL) ^ (salt * 0x165667B19E3779F9ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) * 0x1p-24f;
}

// Smoothly interpolated lattice noise that tiles with the given periods (in lattice cells),
// so every map wraps seamlessly on the walls.
float valueNoise(std::uint64_t seed, float x, float y, std::int64_t periodX, std::int64_t periodY, std::uint64_t salt)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<std::int64_t>(fx);
    const auto iy = static_cast<std::int64_t>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const float sx = tx * tx * (3.0f - 2.0f * tx);
    const float sy = ty * ty * (3.0f - 2.0f * ty);
    const auto at = [&](std::int64_t dx, std::int64_t dy) {
        return lattice(seed, wrapIndex(ix + dx, periodX), wrapIndex(iy + dy, periodY), salt);
    };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

// Fractal sum of `octaves` noise layers over the unit square, each twice as fine and half as
// strong as the last; result in [0, 1].
float fbm(std::uint64_t seed, float u, float v, std::int64_t baseX, std::int64_t baseY, int octaves, std::uint64_t salt)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    std::int64_t px = baseX;
    std::int64_t py = baseY;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * valueNoise(seed, u * static_cast<float>(px), v * static_cast<float>(py), px, py,
                                      salt + static_cast<std::uint64_t>(o));
        total += amplitude;
        amplitude *= 0.5f;
        px *= 2;
        py *= 2;
    }
    return sum / total;
}

// Twill-like checker of raised and sunken tows, 24 x 24 cells over the map.
Texel carbonFiberWeave(float u, float v)
{
    const float cx = std::floor(u * 24.0f);
    const float cy = std::floor(v * 24.0f);
    const bool raised = static_cast<std::int64_t>(cx + cy) % 2 == 0;
    const float t = raised ? 0.24f : 0.11f;
    return {t, t * 1.03f, t * 1.08f, raised ? 0.68f : 0.34f, raised ? 0.18f : 0.36f};
}

// Light blue-grey metal with fine horizontal brush strokes.
Texel brushedTitanium(float u, float v, std::uint64_t seed)
{
    const float strokes = valueNoise(seed, u * 3.0f, v * 160.0f, 3, 160, 1);
    const float fine = valueNoise(seed, u * 24.0f, v * 512.0f, 24, 512, 2);
    const float streak = strokes * 0.7f + fine * 0.3f;
    const float t = 0.60f + 0.10f * streak;
    return {t, t * 1.01f, t * 1.04f, 0.5f + 0.08f * (streak - 0.5f), 0.24f + 0.14f * streak};
}

// Grey cast concrete: cloudy tone, fine grain and a scatter of small air pits.
Texel pouredConcrete(float u, float v, std::int64_t n, std::uint64_t seed)
{
    const float cloud = fbm(seed, u, v, 6, 6, 5, 10);
    const float grain = lattice(seed, static_cast<std::int64_t>(u * static_cast<float>(n)),
                                static_cast<std::int64_t>(v * static_cast<float>(n)), 20);
    float t = 0.42f + 0.20f * (cloud - 0.5f) + 0.05f * (grain - 0.5f);
    float height = 0.3f + 0.4f * cloud;
    float roughness = 0.86f + 0.08f * (cloud - 0.5f);

    // Pits: a few cells of a 40 x 40 grid hold a round hole near their centre.
    constexpr std::int64_t cells = 40;
    const float gx = u * static_cast<float>(cells);
    const float gy = v * static_cast<float>(cells);
    const auto cx = static_cast<std::int64_t>(std::floor(gx));
    const auto cy = static_cast<std::int64_t>(std::floor(gy));
    if (lattice(seed, cx, cy, 21) > 0.93f) {
        const float dx = fract(gx) - (0.3f + 0.4f * lattice(seed, cx, cy, 22));
        const float dy = fract(gy) - (0.3f + 0.4f * lattice(seed, cx, cy, 23));
        const float r = 0.12f + 0.12f * lattice(seed, cx, cy, 24);
        if (dx * dx + dy * dy < r * r) {
            t *= 0.55f;
            height -= 0.25f;
            roughness = 0.97f;
        }
    }
    return {t * 1.02f, t, t * 0.95f, height, roughness};
}

// Running-bond brick courses in warm reds with pale mortar joints and soot toward the bottom.
Texel warmBrickHearth(float u, float v, std::uint64_t seed)
{
    constexpr float courses = 8.0f;
    constexpr float bricksPerCourse = 4.0f;
    const float y = v * courses;
    const float row = std::floor(y);
    const float fy = y - row;
    const bool offset = static_cast<std::int64_t>(row) % 2 == 1;
    const float x = u * bricksPerCourse + (offset ? 0.5f : 0.0f);
    const float col = std::floor(x);
    const float fx = x - col;
    const auto brickX = wrapIndex(static_cast<std::int64_t>(col), static_cast<std::int64_t>(bricksPerCourse));
    const auto brickY = static_cast<std::int64_t>(row);

    const float grime = fbm(seed, u, v, 8, 8, 4, 30);
    if (fx < 0.04f || fy < 0.10f) {
        const float m = 0.60f + 0.08f * (grime - 0.5f);
        return {m, m * 0.97f, m * 0.91f, 0.22f, 0.93f};
    }
    const float tint = lattice(seed, brickX, brickY, 31);
    const float soot = 1.0f - 0.25f * v * grime;
    const float r = (0.52f + 0.16f * tint + 0.06f * (grime - 0.5f)) * soot;
    const float g = (0.22f + 0.07f * tint) * soot;
    const float b = (0.15f + 0.04f * tint) * soot;
    return {r, g, b, 0.70f + 0.08f * (grime - 0.5f), 0.74f + 0.10f * grime};
}

// Dark walnut with vertical flutes (rounded grooves) and wavy grain running along them.
Texel flutedWalnut(float u, float v, std::uint64_t seed)
{
    constexpr float flutes = 12.0f;
    const float fluteProfile = sinf32(fract(u * flutes) * (kTwoPi * 0.5f));  // 0 at the groove edges
    const float warp = fbm(seed, u, v, 4, 2, 3, 40);
    const float grain = 0.5f + 0.5f * sinf32((u * 56.0f + warp * 5.0f) * kTwoPi);
    const float figure = fbm(seed, u, v, 16, 3, 3, 41);
    const float shade = (0.78f + 0.22f * grain) * (0.82f + 0.18f * fluteProfile) * (0.9f + 0.2f * (figure - 0.5f));
    return {0.38f * shade, 0.23f * shade, 0.13f * shade, 0.25f + 0.6f * fluteProfile + 0.04f * grain,
            0.40f + 0.12f * (1.0f - grain)};
}

// Off-white glaze with a faint crackle of fine grey lines.
Texel artisanPorcelain(float u, float v, std::uint64_t seed)
{
    constexpr std::int64_t cells = 9;
    const float gx = u * static_cast<float>(cells);
    const float gy = v * static_cast<float>(cells);
    const auto cx = static_cast<std::int64_t>(std::floor(gx));
    const auto cy = static_cast<std::int64_t>(std::floor(gy));
    float nearest = 9.0f;
    float second = 9.0f;
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const std::int64_t hx = wrapIndex(cx + dx, cells);
            const std::int64_t hy = wrapIndex(cy + dy, cells);
            const float px = static_cast<float>(cx + dx) + lattice(seed, hx, hy, 50) - gx;
            const float py = static_cast<float>(cy + dy) + lattice(seed, hx, hy, 51) - gy;
            const float d = std::sqrt(px * px + py * py);
            if (d < nearest) {
                second = nearest;
                nearest = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    const float glaze = fbm(seed, u, v, 3, 3, 3, 52);
    const float t = 0.90f + 0.05f * (glaze - 0.5f);
    if (second - nearest < 0.05f)
        return {t * 0.84f, t * 0.83f, t * 0.80f, 0.46f, 0.32f};
    return {t, t * 0.99f, t * 0.95f, 0.56f + 0.02f * glaze, 0.07f + 0.04f * glaze};
}

Texel sample(WeatheringMaterialPreset preset, float u, float v, std::int64_t n, std::uint64_t seed)
{
    switch (preset) {
    case WeatheringMaterialPreset::brushedTitanium:
        return brushedTitanium(u, v, seed);
    case WeatheringMaterialPreset::pouredConcrete:
        return pouredConcrete(u, v, n, seed);
    case WeatheringMaterialPreset::warmBrickHearth:
        return warmBrickHearth(u, v, seed);
    case WeatheringMaterialPreset::flutedWalnut:
        return flutedWalnut(u, v, seed);
    case WeatheringMaterialPreset::carbonFiberWeave:
        return carbonFiberWeave(u, v);
    case WeatheringMaterialPreset::artisanPorcelain:
        return artisanPorcelain(u, v, seed);
    }
    return {};
}

// value x 255, truncated toward zero and kept within 0...255 (not-a-number gives 0).
std::uint8_t toByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(scaled);
}

}  // namespace

namespace ProceduralWeatheringBaker {

BakedPBRTextureSet bake(WeatheringMaterialPreset preset, std::int64_t dimension, std::uint64_t seed)
{
    BakedPBRTextureSet set;
    if (dimension < 1 || dimension > maxDimension)
        return set;
    const std::int64_t n = dimension;
    const auto bytes = static_cast<size_t>(4 * n * n);
    set.dimension = n;
    set.albedoRGBA.resize(bytes);
    set.normalRGBA.resize(bytes);
    set.roughnessRGBA.resize(bytes);
    std::vector<float> height(static_cast<size_t>(n * n));

    const float nf = static_cast<float>(n);
    for (std::int64_t j = 0; j < n; ++j) {
        for (std::int64_t k = 0; k < n; ++k) {
            const float u = static_cast<float>(k) / nf;
            const float v = static_cast<float>(j) / nf;
            const Texel t = sample(preset, u, v, n, seed);
            const auto p = static_cast<size_t>(j * n + k);
            std::uint8_t* albedo = &set.albedoRGBA[4 * p];
            albedo[0] = toByte(t.r);
            albedo[1] = toByte(t.g);
            albedo[2] = toByte(t.b);
            albedo[3] = 255;
            const std::uint8_t rough = toByte(t.roughness);
            std::uint8_t* roughness = &set.roughnessRGBA[4 * p];
            roughness[0] = roughness[1] = roughness[2] = rough;
            roughness[3] = 255;
            height[p] = t.height;
        }
    }

    // Normals from the height field's central differences, wrapping at the edges so the map tiles.
    const auto h = [&](std::int64_t row, std::int64_t col) { return height[static_cast<size_t>(row * n + col)]; };
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t up = (i + n - 1) % n;
        const std::int64_t down = (i + 1) % n;
        for (std::int64_t c = 0; c < n; ++c) {
            const std::int64_t left = (c + n - 1) % n;
            const std::int64_t right = (c + 1) % n;
            const float dx = h(i, right) - h(i, left);
            const float dy = h(down, c) - h(up, c);
            const float x = -2.4f * dx;
            const float y = -2.4f * dy;
            const float z = 1.0f;
            const float length = std::sqrt((x * x + y * y) + z * z);
            std::uint8_t* normal = &set.normalRGBA[4 * static_cast<size_t>(i * n + c)];
            normal[0] = toByte((x / length) * 0.5f + 0.5f);
            normal[1] = toByte((y / length) * 0.5f + 0.5f);
            normal[2] = toByte((z / length) * 0.5f + 0.5f);
            normal[3] = 255;
        }
    }
    return set;
}

}  // namespace ProceduralWeatheringBaker

}  // namespace korvana
