// SPDX-License-Identifier: GPL-3.0-or-later
//
// Procedural synthesis of the foley cues: four takes per cue, each a stereo, non-interleaved
// buffer of 32-bit float samples at 44,100 Hz, computed from fixed formulas with a seeded
// xorshift noise generator, so every build on every machine gives the same bits (the project
// compiles without fused multiply-add or fast-math for this reason).
//
//   korvana::FoleyPools pools;
//   korvana::SoundFab3SynthesisReport report = korvana::synthesizeFoleyPools(pools);
//   const korvana::FoleyTake& t = pools.of(korvana::SoundFab3FoleyCue::subBassThump)[2];
//   // t.left.size() == t.right.size() == 15876, report.totalBuffers == 32
#pragma once

#include "foley/foley_types.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvana {

inline constexpr double kFoleySampleRate = 44100.0;
inline constexpr int kFoleyTakesPerCue = 4;

// One take of a cue: equal-length left and right channels.
struct FoleyTake {
    std::vector<float> left;
    std::vector<float> right;

    int frameCount() const { return static_cast<int>(left.size()); }
    bool operator==(const FoleyTake&) const = default;
};

// The takes of every cue, indexed by the cue's ordinal. A take that could not be allocated is
// missing from its cue's list.
struct FoleyPools {
    std::array<std::vector<FoleyTake>, kSoundFab3FoleyCues.size()> takes;

    const std::vector<FoleyTake>& of(SoundFab3FoleyCue cue) const { return takes[static_cast<size_t>(cue)]; }
    bool operator==(const FoleyPools&) const = default;
};

// The noise generator of the synthesis: 32-bit xorshift (13, 17, 5), seeded from the cue's
// ordinal and the take, mapped to [-1, 1) from its low 16 bits.
class FoleyNoise {
public:
    FoleyNoise(int cueOrdinal, int take);
    float next();
    std::uint32_t state() const { return m_x; }

private:
    std::uint32_t m_x;
};

// Pitch factor of a take: 0.955, 1, 1.045, 1.09 for takes 0 to 3.
float foleyPitchFactor(int take);

// Synthesises one take; energy (the sum of squared left samples) is stored when asked for.
// std::nullopt when the buffer cannot be allocated.
std::optional<FoleyTake> synthesizeFoleyTake(SoundFab3FoleyCue cue, int take, float* energy = nullptr);

// Fills `pools` with every take of every cue, in declared order, and sums the run up.
SoundFab3SynthesisReport synthesizeFoleyPools(FoleyPools& pools);

// 64-bit FNV-1a over the bit patterns of every sample (per cue, per take: left then right,
// little-endian), a fingerprint that changes when any single bit of any sample does.
std::uint64_t foleySampleDigest(const FoleyPools& pools);

}  // namespace korvana
