// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_synthesis.h"

#include <cmath>
#include <cstring>
#include <new>

namespace korvana {

namespace {

// The constants are spelled as the sound designers fixed them, not as the closest floats to
// 2π and π: changing them by one bit changes every sample.
constexpr float kTwoPi = 6.283185f;
constexpr float kPi = 3.1415925f;
constexpr float kRate = 44100.0f;

inline float gate(float u, float a) { return u > a ? 1.0f : 0.0f; }
inline float after(float u, float a) { return std::fmax(u - a, 0.0f); }

// The raw sample of a cue, before clamping. Every operation is single precision and evaluated
// left to right as written.
float rawSample(SoundFab3FoleyCue cue, float t, float u, float m, float n, float env)
{
    switch (cue) {
    case SoundFab3FoleyCue::softCloseLatch:
        return 0.85f * (0.65f * std::exp(-14.0f * u) * std::sin(kTwoPi * 115.0f * m * t)
                        + 0.35f * gate(u, 0.18f) * std::exp(-32.0f * after(u, 0.18f)) * std::sin(kTwoPi * 1450.0f * m * t)
                        + 0.12f * n * std::exp(-18.0f * u));
    case SoundFab3FoleyCue::hydraulicDoor:
        return 0.85f * (0.24f * n * std::sin(kPi * u) + 0.38f * env * std::sin(kTwoPi * m * (180.0f + 95.0f * u) * t));
    case SoundFab3FoleyCue::timberStep:
        return 0.85f * (0.58f * std::exp(-16.0f * u) * std::sin(kTwoPi * 165.0f * m * t)
                        + 0.22f * n * std::exp(-22.0f * u));
    case SoundFab3FoleyCue::rainRoof:
        return 0.8f * (0.45f * n * (0.35f + 0.45f * std::sin(90.0f * m * t)) * std::exp(-3.5f * u)
                       + 0.18f * std::exp(-12.0f * u) * std::sin(kTwoPi * 820.0f * m * t));
    case SoundFab3FoleyCue::steelHawserCreak:
        return 0.85f * (0.14f * n * env + 0.48f * env * std::sin(kTwoPi * (240.0f * m + 35.0f * std::sin(42.0f * t)) * t));
    case SoundFab3FoleyCue::watchEscapement:
        return 0.55f * std::exp(-48.0f * u) * std::sin(kTwoPi * 3200.0f * m * t)
               + 0.42f * gate(u, 0.32f) * std::exp(-44.0f * after(u, 0.32f)) * std::sin(kTwoPi * 2400.0f * m * t);
    case SoundFab3FoleyCue::subBassThump:
        return 0.82f * std::exp(-5.2f * u) * std::sin(kTwoPi * m * (92.0f - 48.0f * u) * t);
    case SoundFab3FoleyCue::uiGlassConfirm:
        return 0.36f * std::exp(-9.0f * u) * std::sin(kTwoPi * 880.0f * m * t)
               + 0.32f * gate(u, 0.12f) * std::exp(-10.0f * after(u, 0.12f)) * std::sin(kTwoPi * 1320.0f * m * t);
    }
    return 0.0f;
}

}  // namespace

FoleyNoise::FoleyNoise(int cueOrdinal, int take)
    : m_x(0x9E3779B9u + 7919u * static_cast<std::uint32_t>(cueOrdinal) + 104729u * static_cast<std::uint32_t>(take))
{
}

float FoleyNoise::next()
{
    m_x ^= m_x << 13;
    m_x ^= m_x >> 17;
    m_x ^= m_x << 5;
    return static_cast<float>(m_x & 0xFFFFu) / 32768.0f - 1.0f;
}

float foleyPitchFactor(int take)
{
    return 1.0f + 0.045f * static_cast<float>(take - 1);
}

std::optional<FoleyTake> synthesizeFoleyTake(SoundFab3FoleyCue cue, int take, float* energy)
{
    const auto& info = kSoundFab3FoleyCues[static_cast<size_t>(cue)];
    const float duration = static_cast<float>(info.durationSeconds);
    const int frames = static_cast<int>(info.durationSeconds * kFoleySampleRate);

    FoleyTake out;
    try {
        out.left.resize(static_cast<size_t>(frames));
        out.right.resize(static_cast<size_t>(frames));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }

    // Only the door and the creak use the shared envelope; the others skip its exponential.
    const bool usesEnvelope = cue == SoundFab3FoleyCue::hydraulicDoor || cue == SoundFab3FoleyCue::steelHawserCreak;
    const float m = foleyPitchFactor(take);
    const float k = static_cast<float>(take);
    FoleyNoise noise(ordinal(cue), take);
    float e = 0.0f;
    for (int j = 0; j < frames; ++j) {
        const float t = static_cast<float>(j) / kRate;
        const float u = t / duration;
        const float n = noise.next();
        const float env = usesEnvelope ? std::exp(-6.5f * u) : 1.0f;
        float s = rawSample(cue, t, u, m, n, env);
        if (std::isnan(s))
            s = 0.95f;
        else if (s > 0.95f)
            s = 0.95f;
        else if (s < -0.95f)
            s = -0.95f;
        out.left[static_cast<size_t>(j)] = s;
        out.right[static_cast<size_t>(j)] = s * (0.94f + 0.06f * std::sin(28.0f * t + k));
        e = e + s * s;
    }
    if (energy)
        *energy = e;
    return out;
}

SoundFab3SynthesisReport synthesizeFoleyPools(FoleyPools& pools)
{
    float peak = 0.0f;
    bool variance = true;
    SoundFab3SynthesisReport report;
    for (const auto& info : kSoundFab3FoleyCues) {
        std::vector<FoleyTake> pool;
        std::vector<float> energies;
        pool.reserve(kFoleyTakesPerCue);
        for (int k = 0; k < kFoleyTakesPerCue; ++k) {
            float energy = 0.0f;
            auto take = synthesizeFoleyTake(info.cue, k, &energy);
            if (!take)
                continue;
            for (float s : take->left)
                peak = std::fmax(peak, std::fabs(s));
            pool.push_back(std::move(*take));
            energies.push_back(energy);
        }
        if (energies.size() >= 2 && std::fabs(energies[0] - energies[1]) < 0.000001f)
            variance = false;
        report.totalBuffers += static_cast<std::int64_t>(pool.size());
        pools.takes[static_cast<size_t>(info.cue)] = std::move(pool);
        ++report.poolCount;
    }
    report.buffersPerPool = kFoleyTakesPerCue;
    report.maxPeakAmplitude = peak;
    report.hasNaNOrClip = peak > 0.98f;
    report.roundRobinVarianceNonZero = variance;
    return report;
}

std::uint64_t foleySampleDigest(const FoleyPools& pools)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto feed = [&h](const std::vector<float>& samples) {
        for (float s : samples) {
            std::uint32_t bits;
            std::memcpy(&bits, &s, sizeof bits);
            for (int b = 0; b < 4; ++b) {
                h ^= (bits >> (8 * b)) & 0xFFu;
                h *= 0x100000001b3ull;
            }
        }
    };
    for (const auto& pool : pools.takes)
        for (const auto& take : pool) {
            feed(take.left);
            feed(take.right);
        }
    return h;
}

}  // namespace korvana
