// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace korvana {
namespace {

// The generator restated: seed 0x9E3779B9 + 7919 c + 104729 k, xorshift 13/17/5, low 16 bits.
float firstNoise(std::uint32_t cue, std::uint32_t take)
{
    std::uint32_t x = 2654435769u + 7919u * cue + 104729u * take;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return float(x & 0xFFFF) / 32768.0f - 1.0f;
}

class FoleySynthesis : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pools = new FoleyPools;
        s_report = synthesizeFoleyPools(*s_pools);
    }
    static void TearDownTestSuite() { delete s_pools; }
    static FoleyPools* s_pools;
    static SoundFab3SynthesisReport s_report;
};
FoleyPools* FoleySynthesis::s_pools = nullptr;
SoundFab3SynthesisReport FoleySynthesis::s_report;

TEST_F(FoleySynthesis, ReportOfANormalBuild)
{
    EXPECT_EQ(s_report.poolCount, 8);
    EXPECT_EQ(s_report.buffersPerPool, 4);
    EXPECT_EQ(s_report.totalBuffers, 32);
    EXPECT_GT(s_report.maxPeakAmplitude, 0.5f);
    EXPECT_LE(s_report.maxPeakAmplitude, 0.95f);
    EXPECT_FALSE(s_report.hasNaNOrClip);
    EXPECT_TRUE(s_report.roundRobinVarianceNonZero);

    long frames = 0;
    float peak = 0.0f;
    for (const auto& info : kSoundFab3FoleyCues) {
        const auto& pool = s_pools->of(info.cue);
        ASSERT_EQ(pool.size(), 4u) << info.rawValue;
        EXPECT_EQ(int(info.durationSeconds * 44100), info.frameCount);
        for (const auto& take : pool) {
            ASSERT_EQ(take.frameCount(), info.frameCount) << info.rawValue;
            ASSERT_EQ(take.right.size(), take.left.size());
            frames += take.frameCount();
            for (float s : take.left)
                peak = std::max(peak, std::fabs(s));
        }
    }
    EXPECT_EQ(frames, 384552);
    EXPECT_EQ(peak, s_report.maxPeakAmplitude);
}

TEST_F(FoleySynthesis, FirstFrameHoldsOnlyTheNoiseTerms)
{
    // At t = 0 every sine is 0 and every envelope 1; only the noise terms remain.
    for (std::uint32_t k = 0; k < 4; ++k) {
        const float n = firstNoise(0, k);
        EXPECT_FLOAT_EQ(s_pools->of(SoundFab3FoleyCue::softCloseLatch)[k].left[0], 0.85f * 0.12f * n) << k;
        EXPECT_FLOAT_EQ(s_pools->of(SoundFab3FoleyCue::timberStep)[k].left[0], 0.85f * 0.22f * firstNoise(2, k));
        // sin(π·0) silences the door's noise, and the pure tones start at exactly zero.
        EXPECT_EQ(s_pools->of(SoundFab3FoleyCue::hydraulicDoor)[k].left[0], 0.0f);
        EXPECT_EQ(s_pools->of(SoundFab3FoleyCue::subBassThump)[k].left[0], 0.0f);
        EXPECT_EQ(s_pools->of(SoundFab3FoleyCue::uiGlassConfirm)[k].left[0], 0.0f);
    }
}

TEST_F(FoleySynthesis, TakeOneSitsAtTheNominalPitch)
{
    // The confirmation restated with m = 1: 880 Hz, then 1320 Hz from 12 % on.
    auto glass = [](int j, float m) {
        const float t = float(j) / 44100.0f, u = t / 0.22f;
        const float second = u > 0.12f ? std::exp(-10.0f * (u - 0.12f)) : 0.0f;
        return 0.36f * std::exp(-9.0f * u) * std::sin(6.283185f * 880.0f * m * t)
               + 0.32f * second * std::sin(6.283185f * 1320.0f * m * t);
    };
    const auto& pool = s_pools->of(SoundFab3FoleyCue::uiGlassConfirm);
    double worstNominal = 0, worstTake0 = 0;
    for (int j = 0; j < 9702; ++j) {
        worstNominal = std::max(worstNominal, double(std::fabs(pool[1].left[j] - glass(j, 1.0f))));
        worstTake0 = std::max(worstTake0, double(std::fabs(pool[0].left[j] - glass(j, 1.0f))));
    }
    EXPECT_LT(worstNominal, 1e-5);
    EXPECT_GT(worstTake0, 0.1) << "take 0 is pitched down";
}

TEST_F(FoleySynthesis, RightChannelSwaysAroundTheLeft)
{
    for (const auto& info : kSoundFab3FoleyCues)
        for (int k = 0; k < 4; ++k) {
            const auto& take = s_pools->of(info.cue)[size_t(k)];
            for (int j = 0; j < take.frameCount(); j += 97) {
                const float t = float(j) / 44100.0f;
                EXPECT_FLOAT_EQ(take.right[j], take.left[j] * (0.94f + 0.06f * std::sin(28.0f * t + float(k))));
            }
        }
}

TEST_F(FoleySynthesis, SameSamplesOnEveryBuild)
{
    FoleyPools again;
    EXPECT_EQ(synthesizeFoleyPools(again), s_report);
    EXPECT_TRUE(again == *s_pools);
    // Pinned: a compiler flag or library change that moves one bit of one sample fails here.
    EXPECT_EQ(foleySampleDigest(*s_pools), 0x175f5de41a1f5b4bull) << std::hex << foleySampleDigest(*s_pools);

    // The digest sees a single flipped bit.
    again.takes[7][3].right[9701] = std::nextafter(again.takes[7][3].right[9701], 1.0f);
    EXPECT_NE(foleySampleDigest(again), foleySampleDigest(*s_pools));
}

TEST_F(FoleySynthesis, EveryTakeDiffers)
{
    for (const auto& info : kSoundFab3FoleyCues) {
        const auto& pool = s_pools->of(info.cue);
        for (size_t a = 0; a < pool.size(); ++a)
            for (size_t b = a + 1; b < pool.size(); ++b)
                EXPECT_NE(pool[a].left, pool[b].left) << info.rawValue << " takes " << a << ", " << b;
    }
}

}  // namespace
}  // namespace korvana
