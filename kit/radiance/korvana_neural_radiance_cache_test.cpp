// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiance/korvana_neural_radiance_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace korvana {
namespace {

using Cache = KorvanaNeuralRadianceCache;

const Float3 kEmitter{0.0f, 1.5f, -2.9f};
const Float3 kWarm{0.32f, 0.64f, 1.0f};
const Float3 kSky{0.18f, 0.24f, 0.38f};
const Float3 kSample{0.0f, 1.4f, 0.0f};

void expectNear(const Float3& actual, const Float3& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// FNV-1a over the bit patterns of every parameter, in layout order.
std::uint64_t digest(const Cache::Weights& w)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto eat = [&](const auto& array) {
        for (const float value : array) {
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int shift = 0; shift < 32; shift += 8) {
                hash ^= (bits >> shift) & 0xffU;
                hash *= 0x100000001b3ULL;
            }
        }
    };
    eat(w.w1);
    eat(w.b1);
    eat(w.w2);
    eat(w.b2);
    return hash;
}

TEST(KorvanaNeuralRadianceCache, SeedFillsWeightsFromTheGeneratorInOrder)
{
    const Cache cache(Cache::sceneSeed);
    const auto& w = cache.weights();
    const float firstDraws[] = {-0.2596008f, -0.2432619f, 0.0661286f, -0.1558094f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(w.w1[i], firstDraws[i], 1e-6f) << "draw " << i;
    const float w2Start[] = {-0.2883653f, -0.3012822f, 0.2839152f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(w.w2[i], w2Start[i], 1e-6f) << "w2[" << i << "]";
    for (const float b : w.b1)
        EXPECT_EQ(b, 0.04f);
    for (const float b : w.b2)
        EXPECT_EQ(b, 0.14f);
    for (const float x : w.w1) {
        EXPECT_GE(x, -0.32f);
        EXPECT_LT(x, 0.32f);
    }
}

TEST(KorvanaNeuralRadianceCache, UntrainedQueryAtOriginClampsNegativeOutputToZero)
{
    const Cache cache(Cache::sceneSeed);
    const Float3 rgb = cache.queryRadiance({0.0f, 0.0f, 0.0f});
    expectNear(rgb, {0.131f, 0.0f, 0.321f}, 0.0005f);
    EXPECT_EQ(rgb.y, 0.0f);
}

TEST(KorvanaNeuralRadianceCache, NonNumberOutputReadsAsOne)
{
    const Cache cache(Cache::sceneSeed);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(cache.queryRadiance({nan, 0.0f, 0.0f}), (Float3{1.0f, 1.0f, 1.0f}));
}

TEST(KorvanaNeuralRadianceCache, EmptyProbesOrZeroIterationsChangeNothing)
{
    const Cache fresh(Cache::sceneSeed);
    Cache cache(Cache::sceneSeed);
    cache.trainOnProbes({}, 12, 0.045f);
    EXPECT_EQ(cache.weights(), fresh.weights());
    cache.trainOnProbes(Cache::makeSceneBounceProbes(kEmitter, kWarm, kSky), 0, 0.045f);
    EXPECT_EQ(cache.weights(), fresh.weights());
}

TEST(KorvanaNeuralRadianceCache, TrainingMovesTheAnswerTowardTheTarget)
{
    Cache cache(Cache::sceneSeed);
    const NeuralRadianceProbe probe{{0.0f, 0.0f, 0.0f}, {0.6f, 0.3f, 0.2f}};
    const auto error = [&] {
        const Float3 q = cache.queryRadiance(probe.position);
        return std::abs(q.x - 0.6f) + std::abs(q.y - 0.3f) + std::abs(q.z - 0.2f);
    };
    const float before = error();
    cache.trainOnProbes({probe}, 200, 0.045f);
    EXPECT_LT(error(), before * 0.05f);
}

TEST(KorvanaNeuralRadianceCache, SceneBounceFillIsTheRoomsColourEveryTime)
{
    const Float3 first = Cache::computeSceneBounceFill(kEmitter, kWarm, kSky, kSample);
    expectNear(first, {0.158f, 0.218f, 0.401f}, 0.0005f);
    EXPECT_EQ(Cache::computeSceneBounceFill(kEmitter, kWarm, kSky, kSample), first);
}

TEST(KorvanaNeuralRadianceCache, SceneProbes)
{
    const auto black = Cache::makeSceneBounceProbes(kEmitter, {}, {});
    ASSERT_EQ(black.size(), 9u);
    for (const auto& p : black)
        EXPECT_EQ(p.radianceRGB, (Float3{0.05f, 0.05f, 0.05f}));

    const auto probes = Cache::makeSceneBounceProbes(kEmitter, kWarm, kSky);
    ASSERT_EQ(probes.size(), 9u);
    const float xs[] = {-2.5f, 0.0f, 2.5f};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(probes[i].position, (Float3{xs[i / 3], 1.5f, xs[i % 3]})) << i;
        // Left and right of the emitter's axis see the same light.
        if (i < 3) {
            EXPECT_EQ(probes[i].radianceRGB, probes[i + 6].radianceRGB) << i;
        }
    }
    EXPECT_NE(probes[0].radianceRGB, probes[1].radianceRGB);
    expectNear(probes[3].radianceRGB, {0.241f, 0.416f, 0.653f}, 0.0005f);

    // Bright inputs are limited to 1 per channel.
    for (const auto& p : Cache::makeSceneBounceProbes(kEmitter, {9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}))
        EXPECT_EQ(p.radianceRGB, (Float3{1.0f, 1.0f, 1.0f}));
}

// The weights after the scene's training are pinned bit for bit: any change of evaluation order,
// contraction into fused multiply-adds or fast-math shows up here, in every build.
TEST(KorvanaNeuralRadianceCache, TrainingIsBitReproducible)
{
    const auto probes = Cache::makeSceneBounceProbes(kEmitter, kWarm, kSky);
    Cache a(Cache::sceneSeed);
    Cache b(Cache::sceneSeed);
    a.trainOnProbes(probes, 12, 0.045f);
    b.trainOnProbes(probes, 12, 0.045f);
    EXPECT_EQ(a.weights(), b.weights());
    EXPECT_EQ(a.queryRadiance(kSample), b.queryRadiance(kSample));
    EXPECT_EQ(digest(a.weights()), 0xeb01288945ff07efULL) << std::hex << digest(a.weights());
}

}  // namespace
}  // namespace korvana
