// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_graph.h"

#include "foley/foley_types.h"
#include "foley/korvana_sound_fab3_foley.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvana {
namespace {

constexpr double kRate = 44100.0;

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

// Gain in dB of the low-pass for a steady sine, measured after the filter has settled.
double lowPassGainDb(float cutoff, double hz)
{
    FoleyLowPass filter(kRate, cutoff);
    const size_t n = 44100;
    std::vector<float> in(n), out(n);
    for (size_t i = 0; i < n; ++i) {
        in[i] = float(std::sin(2.0 * M_PI * hz * double(i) / kRate));
        out[i] = filter.process(in[i]);
    }
    return 20.0 * std::log10(rms(out, n / 2, n) / rms(in, n / 2, n));
}

TEST(FoleyLowPass, MinusThreeDecibelsAtTheCutoffAndSteepAbove)
{
    for (const auto& space : kSoundFabAcousticSpaces) {
        const float fc = space.lowPassHz;
        EXPECT_NEAR(lowPassGainDb(fc, fc), -3.0, 0.5) << space.rawValue;
        EXPECT_NEAR(lowPassGainDb(fc, fc / 8.0), 0.0, 0.1) << space.rawValue << " passband";
        const double above = fc * std::pow(2.0, 1.5);
        if (above < kRate / 2) {
            EXPECT_LE(lowPassGainDb(fc, above), -20.0) << space.rawValue;
        }
    }
}

std::vector<float> noiseBurst(size_t frames)
{
    std::vector<float> x(frames);
    std::uint32_t s = 12345;
    for (auto& v : x) {
        s = s * 1664525u + 1013904223u;
        v = float(s >> 8) / float(1 << 24) - 0.5f;
    }
    return x;
}

// Plays one buffer through a fresh graph and returns the interleaved output.
std::vector<float> renderThrough(float cutoff, float wetPercent, const std::vector<float>& dry, size_t frames)
{
    FoleyGraph graph(cutoff, wetPercent, kRate);
    EXPECT_TRUE(graph.schedule(dry.data(), dry.data(), int(dry.size())));
    std::vector<float> out(2 * frames);
    graph.render(out.data(), frames);
    return out;
}

TEST(FoleyGraph, ReverbLeavesATailAndTheWetShareFollowsThePercentage)
{
    const auto burst = noiseBurst(4410);  // 0.1 s
    const size_t frames = 44100;
    const auto dry = renderThrough(15575.0f, 0.0f, burst, frames);
    const auto wet = renderThrough(15575.0f, 100.0f, burst, frames);
    // After the burst (and the filter's ring-down) only the reverb sounds.
    const size_t tailFrom = 2 * 6615, tailTo = 2 * 22050;  // 0.15 s to 0.5 s
    EXPECT_LT(rms(dry, tailFrom, tailTo), 1e-6);
    EXPECT_GT(rms(wet, tailFrom, tailTo), 0.01);
    EXPECT_GT(rms(wet, 0, 2 * 4410), 0.05) << "a fully wet signal is not much quieter than the dry one";

    for (const auto& space : kSoundFabAcousticSpaces) {
        const float w = space.reverbWetDryPercent / 100.0f;
        const auto mixed = renderThrough(15575.0f, space.reverbWetDryPercent, burst, frames);
        double worst = 0;
        for (size_t i = 0; i < mixed.size(); ++i)
            worst = std::max(worst, double(std::fabs(mixed[i] - ((1 - w) * dry[i] + w * wet[i]))));
        EXPECT_LT(worst, 1e-5) << space.rawValue;
        const double tail = rms(mixed, tailFrom, tailTo) / rms(wet, tailFrom, tailTo);
        EXPECT_NEAR(tail, w, 1e-3) << space.rawValue;
    }
}

TEST(FoleyGraph, QueuedBuffersPlayBackToBackWhateverTheChunking)
{
    const auto a = noiseBurst(1000);
    std::vector<float> b(777);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = float(std::sin(double(i) * 0.05)) * 0.5f;
    std::vector<float> both(a);
    both.insert(both.end(), b.begin(), b.end());

    const size_t frames = 8000;
    const auto whole = renderThrough(6800.0f, 24.0f, both, frames);

    FoleyGraph graph(6800.0f, 24.0f, kRate);
    ASSERT_TRUE(graph.schedule(a.data(), a.data(), int(a.size())));
    ASSERT_TRUE(graph.schedule(b.data(), b.data(), int(b.size())));
    EXPECT_EQ(graph.queuedBuffers(), 2u);
    std::vector<float> out(2 * frames);
    size_t done = 0;
    for (size_t step : {1u, 333u, 256u, 1000u, 7u}) {  // odd pulls, as a sound server makes them
        while (done + step <= frames / 2) {
            graph.render(out.data() + 2 * done, step);
            done += step;
        }
    }
    graph.render(out.data() + 2 * done, frames - done);
    EXPECT_EQ(out, whole);
    EXPECT_EQ(graph.queuedBuffers(), 0u);
}

TEST(FoleyGraph, QueueRefusesRatherThanGrows)
{
    const std::vector<float> x(10, 0.1f);
    FoleyGraph graph(6800.0f, 24.0f, kRate);
    for (size_t i = 0; i < FoleyGraph::kQueueCapacity; ++i)
        ASSERT_TRUE(graph.schedule(x.data(), x.data(), 10));
    EXPECT_FALSE(graph.schedule(x.data(), x.data(), 10));
    EXPECT_FALSE(graph.schedule(x.data(), x.data(), 0));
    std::vector<float> out(2 * 20);
    graph.render(out.data(), 20);
    EXPECT_EQ(graph.queuedBuffers(), FoleyGraph::kQueueCapacity - 2);
    EXPECT_TRUE(graph.schedule(x.data(), x.data(), 10));
}

TEST(FoleyGraph, RetuningGlidesWithoutAStep)
{
    // A steady 300 Hz tone; the room switches from studio to muffled interior mid-stream.
    const size_t frames = 44100;
    std::vector<float> tone(frames);
    for (size_t i = 0; i < frames; ++i)
        tone[i] = 0.5f * float(std::sin(2.0 * M_PI * 300.0 * double(i) / kRate));
    FoleyGraph graph(6800.0f, 24.0f, kRate);
    ASSERT_TRUE(graph.schedule(tone.data(), tone.data(), int(frames)));
    std::vector<float> before(2 * 22050), after(2 * 22050);
    graph.render(before.data(), 22050);
    graph.setParameters(800.0f, 34.0f);
    EXPECT_EQ(graph.targetLowPassHz(), 800.0f);
    EXPECT_EQ(graph.currentLowPassHz(), 6800.0f);
    graph.render(after.data(), 64);
    EXPECT_LT(graph.currentLowPassHz(), 6800.0f);
    EXPECT_GT(graph.currentLowPassHz(), 800.0f) << "the cut-off glides, it does not jump";
    EXPECT_GT(graph.currentWetDryPercent(), 24.0f);
    EXPECT_LT(graph.currentWetDryPercent(), 34.0f);
    graph.render(after.data() + 128, 22050 - 64);
    EXPECT_EQ(graph.currentLowPassHz(), 800.0f);
    EXPECT_EQ(graph.currentWetDryPercent(), 34.0f);

    // No sample-to-sample jump around the switch beyond what the steady tone has.
    auto largestStep = [](const std::vector<float>& x, size_t from, size_t to) {
        float m = 0;
        for (size_t i = from + 2; i < to; i += 2)
            m = std::max(m, std::fabs(x[i] - x[i - 2]));
        return m;
    };
    const float steady = largestStep(before, 2 * 11025, 2 * 22050);
    const float aroundSwitch = std::max(largestStep(after, 0, 2 * 2205), std::fabs(after[0] - before.end()[-2]));
    EXPECT_LT(aroundSwitch, steady * 1.5f);  // an instant switch steps about five times higher
}

// This binary has no application object, so no sound output can start: the engine must carry on.
TEST(KorvanaSoundFab3Foley, AFailedStartLeavesSoundOffAndPlayGoesOn)
{
    KorvanaSoundFab3Foley foley;
    for (int i = 0; i < 6; ++i)
        foley.play(SoundFab3FoleyCue::watchEscapement, KorvanaHapticSignature::windGust);
    ASSERT_TRUE(foley.hasAudioGraph());
    EXPECT_FALSE(foley.isOutputRunning());
    EXPECT_EQ(foley.audioGraph()->queuedBuffers(), 0u) << "nothing piles up for an output that is not there";
    EXPECT_EQ(foley.roundRobinCursor(SoundFab3FoleyCue::watchEscapement), 2);
    foley.setAcousticSpace(SoundFabAcousticSpace::concertArena);
    EXPECT_EQ(foley.audioGraph()->targetWetDryPercent(), 48.0f);
}

}  // namespace
}  // namespace korvana
