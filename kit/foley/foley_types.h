// SPDX-License-Identifier: GPL-3.0-or-later
//
// The names of the foley engine: the synthesised cues (SoundFab3FoleyCue, whose ordinal seeds the
// synthesis), the listening environments with their low-pass cut-off and reverb mix
// (SoundFabAcousticSpace), the haptic signatures a request may carry (KorvanaHapticSignature) and
// the record that sums up one synthesis run (SoundFab3SynthesisReport).
//
//   korvana::rawValue(SoundFab3FoleyCue::hydraulicDoor) == "hydraulicDoor"
//   korvana::lowPassHz(SoundFabAcousticSpace::muffledInterior) == 800.0f
//   korvana::foleyCueFromRawValue("subBassThump") == SoundFab3FoleyCue::subBassThump
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvana {

enum class SoundFab3FoleyCue {
    softCloseLatch,
    hydraulicDoor,
    timberStep,
    rainRoof,
    steelHawserCreak,
    watchEscapement,
    subBassThump,
    uiGlassConfirm,
};

struct SoundFab3FoleyCueInfo {
    SoundFab3FoleyCue cue;
    std::string_view rawValue;
    double durationSeconds;
    int frameCount;  // durationSeconds × 44100, truncated
};

inline constexpr std::array<SoundFab3FoleyCueInfo, 8> kSoundFab3FoleyCues{{
    {SoundFab3FoleyCue::softCloseLatch, "softCloseLatch", 0.22, 9702},
    {SoundFab3FoleyCue::hydraulicDoor, "hydraulicDoor", 0.36, 15876},
    {SoundFab3FoleyCue::timberStep, "timberStep", 0.22, 9702},
    {SoundFab3FoleyCue::rainRoof, "rainRoof", 0.36, 15876},
    {SoundFab3FoleyCue::steelHawserCreak, "steelHawserCreak", 0.22, 9702},
    {SoundFab3FoleyCue::watchEscapement, "watchEscapement", 0.22, 9702},
    {SoundFab3FoleyCue::subBassThump, "subBassThump", 0.36, 15876},
    {SoundFab3FoleyCue::uiGlassConfirm, "uiGlassConfirm", 0.22, 9702},
}};

inline constexpr int ordinal(SoundFab3FoleyCue cue) { return static_cast<int>(cue); }
std::string_view rawValue(SoundFab3FoleyCue cue);
std::optional<SoundFab3FoleyCue> foleyCueFromRawValue(std::string_view raw);

enum class SoundFabAcousticSpace {
    outdoorOpen,
    studioIndoor,
    muffledInterior,
    concertArena,
};

struct SoundFabAcousticSpaceInfo {
    SoundFabAcousticSpace space;
    std::string_view rawValue;
    float lowPassHz;
    float reverbWetDryPercent;
};

inline constexpr std::array<SoundFabAcousticSpaceInfo, 4> kSoundFabAcousticSpaces{{
    {SoundFabAcousticSpace::outdoorOpen, "outdoorOpen", 15575.0f, 8.0f},
    {SoundFabAcousticSpace::studioIndoor, "studioIndoor", 6800.0f, 24.0f},
    {SoundFabAcousticSpace::muffledInterior, "muffledInterior", 800.0f, 34.0f},
    {SoundFabAcousticSpace::concertArena, "concertArena", 12000.0f, 48.0f},
}};

std::string_view rawValue(SoundFabAcousticSpace space);
std::optional<SoundFabAcousticSpace> acousticSpaceFromRawValue(std::string_view raw);
float lowPassHz(SoundFabAcousticSpace space);
float reverbWetDryPercent(SoundFabAcousticSpace space);

enum class KorvanaHapticSignature {
    heavyLatch,
    softClick,
    rumbleImpact,
    windGust,
    beatPulse,
    successChime,
};

inline constexpr std::array<std::string_view, 6> kKorvanaHapticSignatureNames{
    "heavyLatch", "softClick", "rumbleImpact", "windGust", "beatPulse", "successChime"};

std::string_view rawValue(KorvanaHapticSignature haptic);
std::optional<KorvanaHapticSignature> hapticSignatureFromRawValue(std::string_view raw);

struct SoundFab3SynthesisReport {
    std::int64_t poolCount = 0;
    std::int64_t buffersPerPool = 0;
    std::int64_t totalBuffers = 0;
    float maxPeakAmplitude = 0.0f;
    bool hasNaNOrClip = false;
    bool roundRobinVarianceNonZero = false;

    bool operator==(const SoundFab3SynthesisReport&) const = default;
};

}  // namespace korvana
