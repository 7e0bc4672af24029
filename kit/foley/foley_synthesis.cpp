// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvana {

namespace {

// The constants are spelled as the sound designers fixed them, not as the closest floats to
// 2π and π: changing them by one bit changes every sample.
constexpr float kTwoPi = 6.283185f;
constexpr float kPi = 3.1415925f;
constexpr float kRate = 44100.0f;

#ifdef __linux__
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14; older C libraries lack the name
#endif
#endif

inline float gate(float u, float a) { return u > a ? 1.0f : 0.0f; }
inline float after(float u, float a) { return std::fmax(u - a, 0.0f); }

// Each cue's formula is split in two: the factors that depend only on the position within the
// cue (envelopes, gates, sweeps), computed once per cue, and the rest, which depends on the take
// (pitch and noise), computed per take. The split keeps every operation and its operands exactly
// as in the one-piece formula, evaluated left to right in single precision, so the samples are
// the same bits; it only avoids recomputing the shared exponentials for every take.
constexpr int kTermsPerFrame = 3;
using FrameTerms = std::array<float, kTermsPerFrame>;

FrameTerms sharedTerms(SoundFab3FoleyCue cue, float t, float u)
{
    switch (cue) {
    case SoundFab3FoleyCue::softCloseLatch:
        return {0.65f * std::exp(-14.0f * u), 0.35f * gate(u, 0.18f) * std::exp(-32.0f * after(u, 0.18f)),
                std::exp(-18.0f * u)};
    case SoundFab3FoleyCue::hydraulicDoor: {
        const float env = std::exp(-6.5f * u);
        return {std::sin(kPi * u), 0.38f * env, 180.0f + 95.0f * u};
    }
    case SoundFab3FoleyCue::timberStep:
        return {0.58f * std::exp(-16.0f * u), std::exp(-22.0f * u), 0.0f};
    case SoundFab3FoleyCue::rainRoof:
        return {std::exp(-3.5f * u), 0.18f * std::exp(-12.0f * u), 0.0f};
    case SoundFab3FoleyCue::steelHawserCreak: {
        const float env = std::exp(-6.5f * u);
        return {env, 0.48f * env, 35.0f * std::sin(42.0f * t)};
    }
    case SoundFab3FoleyCue::watchEscapement:
        return {0.55f * std::exp(-48.0f * u), 0.42f * gate(u, 0.32f) * std::exp(-44.0f * after(u, 0.32f)), 0.0f};
    case SoundFab3FoleyCue::subBassThump:
        return {0.82f * std::exp(-5.2f * u), 92.0f - 48.0f * u, 0.0f};
    case SoundFab3FoleyCue::uiGlassConfirm:
        return {0.36f * std::exp(-9.0f * u), 0.32f * gate(u, 0.12f) * std::exp(-10.0f * after(u, 0.12f)), 0.0f};
    }
    return {0.0f, 0.0f, 0.0f};
}

// `a * std::sin(x)` where a is a gate that is often closed: with a == 0 the product is a signed
// zero, and adding a signed zero to a non-zero sum leaves the sum unchanged, so the sine is only
// needed when the gate is open or the sum so far is itself zero.
inline float gatedSum(float sum, float a, float x)
{
    if (a == 0.0f && sum != 0.0f)
        return sum;
    return sum + a * std::sin(x);
}

// The raw sample of a cue, before clamping, from its shared terms `p`, the time t, the take's
// pitch factor m and its noise value n.
template <SoundFab3FoleyCue Cue>
inline float rawSample(const FrameTerms& p, float t, float m, float n)
{
    if constexpr (Cue == SoundFab3FoleyCue::softCloseLatch)
        return 0.85f * (gatedSum(p[0] * std::sin(kTwoPi * 115.0f * m * t), p[1], kTwoPi * 1450.0f * m * t)
                        + 0.12f * n * p[2]);
    else if constexpr (Cue == SoundFab3FoleyCue::hydraulicDoor)
        return 0.85f * (0.24f * n * p[0] + p[1] * std::sin(kTwoPi * m * p[2] * t));
    else if constexpr (Cue == SoundFab3FoleyCue::timberStep)
        return 0.85f * (p[0] * std::sin(kTwoPi * 165.0f * m * t) + 0.22f * n * p[1]);
    else if constexpr (Cue == SoundFab3FoleyCue::rainRoof)
        return 0.8f * (0.45f * n * (0.35f + 0.45f * std::sin(90.0f * m * t)) * p[0]
                       + p[1] * std::sin(kTwoPi * 820.0f * m * t));
    else if constexpr (Cue == SoundFab3FoleyCue::steelHawserCreak)
        return 0.85f * (0.14f * n * p[0] + p[1] * std::sin(kTwoPi * (240.0f * m + p[2]) * t));
    else if constexpr (Cue == SoundFab3FoleyCue::watchEscapement)
        return gatedSum(p[0] * std::sin(kTwoPi * 3200.0f * m * t), p[1], kTwoPi * 2400.0f * m * t);
    else if constexpr (Cue == SoundFab3FoleyCue::subBassThump)
        return p[0] * std::sin(kTwoPi * m * p[1] * t);
    else
        return gatedSum(p[0] * std::sin(kTwoPi * 880.0f * m * t), p[1], kTwoPi * 1320.0f * m * t);
}

// The right channel's gain for take k over the first `frames` frames: 0.94 + 0.06 sin(28 t + k),
// the same for every cue.
void rightGains(int take, int frames, float* out)
{
    const float k = static_cast<float>(take);
    for (int j = 0; j < frames; ++j) {
        const float t = static_cast<float>(j) / kRate;
        out[j] = 0.94f + 0.06f * std::sin(28.0f * t + k);
    }
}

void fillSharedTerms(SoundFab3FoleyCue cue, float duration, std::vector<FrameTerms>& terms)
{
    for (size_t j = 0; j < terms.size(); ++j) {
        const float t = static_cast<float>(j) / kRate;
        terms[j] = sharedTerms(cue, t, t / duration);
    }
}

// Renders one take into `out` (already sized); returns the sum of the squared left samples and
// raises `peak` to the largest magnitude among them.
template <SoundFab3FoleyCue Cue>
float renderTake(const std::vector<FrameTerms>& terms, const float* right, int take, FoleyTake& out, float& peak)
{
    const float m = foleyPitchFactor(take);
    FoleyNoise noise(ordinal(Cue), take);
    float e = 0.0f;
    const size_t frames = terms.size();
    for (size_t j = 0; j < frames; ++j) {
        const float t = static_cast<float>(j) / kRate;
        float s = rawSample<Cue>(terms[j], t, m, noise.next());
        if (std::isnan(s))
            s = 0.95f;
        else if (s > 0.95f)
            s = 0.95f;
        else if (s < -0.95f)
            s = -0.95f;
        out.left[j] = s;
        out.right[j] = s * right[j];
        e = e + s * s;
        const float magnitude = std::fabs(s);  // never NaN once clamped
        peak = magnitude > peak ? magnitude : peak;
    }
    return e;
}

float renderTake(SoundFab3FoleyCue cue, const std::vector<FrameTerms>& terms, const float* right, int take,
                 FoleyTake& out, float& peak)
{
    using C = SoundFab3FoleyCue;
    switch (cue) {
    case C::softCloseLatch: return renderTake<C::softCloseLatch>(terms, right, take, out, peak);
    case C::hydraulicDoor: return renderTake<C::hydraulicDoor>(terms, right, take, out, peak);
    case C::timberStep: return renderTake<C::timberStep>(terms, right, take, out, peak);
    case C::rainRoof: return renderTake<C::rainRoof>(terms, right, take, out, peak);
    case C::steelHawserCreak: return renderTake<C::steelHawserCreak>(terms, right, take, out, peak);
    case C::watchEscapement: return renderTake<C::watchEscapement>(terms, right, take, out, peak);
    case C::subBassThump: return renderTake<C::subBassThump>(terms, right, take, out, peak);
    case C::uiGlassConfirm: return renderTake<C::uiGlassConfirm>(terms, right, take, out, peak);
    }
    return 0.0f;
}

// Maps the whole pages inside [data, data + bytes) writable in one call. A fresh buffer's pages
// are otherwise mapped one fault at a time as they are first written, and on virtual machines
// those faults cost more than the synthesis itself. Best effort: kernels before 5.14 refuse the
// request and the pages then fault in as usual.
void prefault(void* data, size_t bytes)
{
#ifdef __linux__
    static const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + pageSize - 1) & ~(pageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(pageSize - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
#else
    (void)data;
    (void)bytes;
#endif
}

// Allocates both channels of a take; false when memory runs out.
bool allocateTake(FoleyTake& take, int frames)
{
    try {
        take.left.reserve(static_cast<size_t>(frames));
        take.right.reserve(static_cast<size_t>(frames));
        prefault(take.left.data(), static_cast<size_t>(frames) * sizeof(float));
        prefault(take.right.data(), static_cast<size_t>(frames) * sizeof(float));
        take.left.resize(static_cast<size_t>(frames));
        take.right.resize(static_cast<size_t>(frames));
        return true;
    } catch (const std::bad_alloc&) {
        take = {};
        return false;
    }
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
    const int frames = static_cast<int>(info.durationSeconds * kFoleySampleRate);
    FoleyTake out;
    std::vector<FrameTerms> terms;
    std::vector<float> right;
    try {
        terms.resize(static_cast<size_t>(frames));
        right.resize(static_cast<size_t>(frames));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (!allocateTake(out, frames))
        return std::nullopt;
    fillSharedTerms(cue, static_cast<float>(info.durationSeconds), terms);
    rightGains(take, frames, right.data());
    float peak = 0.0f;
    const float e = renderTake(cue, terms, right.data(), take, out, peak);
    if (energy)
        *energy = e;
    return out;
}

SoundFab3SynthesisReport synthesizeFoleyPools(FoleyPools& pools)
{
    float peak = 0.0f;
    bool variance = true;
    SoundFab3SynthesisReport report;

    // The shared scratch: one cue's terms and the four takes' right-channel gains.
    int maxFrames = 0;
    for (const auto& info : kSoundFab3FoleyCues)
        maxFrames = std::max(maxFrames, static_cast<int>(info.durationSeconds * kFoleySampleRate));
    std::vector<FrameTerms> terms;
    std::vector<float> right;
    bool scratch = true;
    try {
        terms.reserve(static_cast<size_t>(maxFrames));
        right.resize(static_cast<size_t>(maxFrames) * kFoleyTakesPerCue);
    } catch (const std::bad_alloc&) {
        scratch = false;
    }
    if (scratch)
        for (int k = 0; k < kFoleyTakesPerCue; ++k)
            rightGains(k, maxFrames, right.data() + static_cast<size_t>(k) * static_cast<size_t>(maxFrames));

    for (const auto& info : kSoundFab3FoleyCues) {
        std::vector<FoleyTake> pool;
        std::vector<float> energies;
        const int frames = static_cast<int>(info.durationSeconds * kFoleySampleRate);
        if (scratch) {
            terms.resize(static_cast<size_t>(frames));
            fillSharedTerms(info.cue, static_cast<float>(info.durationSeconds), terms);
            pool.reserve(kFoleyTakesPerCue);
            energies.reserve(kFoleyTakesPerCue);
            for (int k = 0; k < kFoleyTakesPerCue; ++k) {
                FoleyTake take;
                if (!allocateTake(take, frames))
                    continue;
                const float* gains = right.data() + static_cast<size_t>(k) * static_cast<size_t>(maxFrames);
                const float energy = renderTake(info.cue, terms, gains, k, take, peak);
                pool.push_back(std::move(take));
                energies.push_back(energy);
            }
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
