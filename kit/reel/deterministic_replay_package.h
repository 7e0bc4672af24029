// SPDX-License-Identifier: GPL-3.0-or-later
//
// DeterministicReplayPackage: a small record of timed actions under one day's seed, and its
// compact encoding (canonical JSON compressed with LZFSE) that must stay under 50,000 bytes.
//
//   korvana::DeterministicReplayPackage replay{"com.korvana.sonvarapro", "2025-03-07", 1741305600,
//                                              {{0.5f, "toggle_blackout", 1.0f, 0.0f}}};
//   std::optional<std::vector<std::uint8_t>> bytes = korvana::encodeReplayUnder50KB(replay);
//   std::optional<korvana::DeterministicReplayPackage> back = korvana::decodeReplay(*bytes);  // == replay
//
// Both functions are pure and thread-safe; they return nothing instead of failing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct ReplayKeyframe {
    float tSec = 0.0f;  // seconds from the start of the replay
    std::string actionTag;
    float valueA = 0.0f;
    float valueB = 0.0f;

    bool operator==(const ReplayKeyframe&) const = default;
};

struct DeterministicReplayPackage {
    std::string appID;
    std::string dailySeedID;      // "yyyy-MM-dd", see KorvanaDailyChallengeSeed
    std::int64_t createdEpochSec = 0;
    std::vector<ReplayKeyframe> keyframes;  // in recording order

    bool operator==(const DeterministicReplayPackage&) const = default;
};

// Encodings of this many bytes or more are refused.
inline constexpr std::size_t kReplayLimitBytes = 50000;

// The most JSON a package may hold. Replay-like JSON packs about eight to one, so a package
// near kReplayLimitBytes holds some 400 KB; this leaves ten times that. Without it a stream of
// a few megabytes could make the decoder allocate gigabytes.
inline constexpr std::size_t kReplayJsonLimitBytes = 4 << 20;

// The package as canonical JSON (the form that is compressed).
std::optional<std::string> replayJson(const DeterministicReplayPackage& package);

// Canonical JSON compressed with LZFSE; nothing when the JSON cannot be written (a NaN or
// infinite value), is longer than kReplayJsonLimitBytes (decodeReplay could not read it back)
// or the result would be kReplayLimitBytes or longer.
std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(const DeterministicReplayPackage& package);

// The package read back from its JSON: all four package keys and all four keys of every
// keyframe are required, with their types; keys the format does not define are ignored.
std::optional<DeterministicReplayPackage> parseReplayJson(std::string_view json);

// Nothing for anything that is not LZFSE data holding a package with all its fields (unknown
// keys are ignored), and nothing for data that expands past kReplayJsonLimitBytes, which is
// refused before that much memory is taken.
std::optional<DeterministicReplayPackage> decodeReplay(std::span<const std::uint8_t> bytes);

}  // namespace korvana
