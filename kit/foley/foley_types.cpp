// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/foley_types.h"

#include "core/raw_value_table.h"

namespace korvana {

std::string_view rawValue(SoundFab3FoleyCue cue)
{
    return kSoundFab3FoleyCues[static_cast<size_t>(cue)].rawValue;
}

std::optional<SoundFab3FoleyCue> foleyCueFromRawValue(std::string_view raw)
{
    return caseForRawValue(kSoundFab3FoleyCues, raw, &SoundFab3FoleyCueInfo::cue);
}

std::string_view rawValue(SoundFabAcousticSpace space)
{
    return kSoundFabAcousticSpaces[static_cast<size_t>(space)].rawValue;
}

std::optional<SoundFabAcousticSpace> acousticSpaceFromRawValue(std::string_view raw)
{
    return caseForRawValue(kSoundFabAcousticSpaces, raw, &SoundFabAcousticSpaceInfo::space);
}

float lowPassHz(SoundFabAcousticSpace space)
{
    return kSoundFabAcousticSpaces[static_cast<size_t>(space)].lowPassHz;
}

float reverbWetDryPercent(SoundFabAcousticSpace space)
{
    return kSoundFabAcousticSpaces[static_cast<size_t>(space)].reverbWetDryPercent;
}

std::string_view rawValue(KorvanaHapticSignature haptic)
{
    return kKorvanaHapticSignatureNames[static_cast<size_t>(haptic)];
}

std::optional<KorvanaHapticSignature> hapticSignatureFromRawValue(std::string_view raw)
{
    for (size_t i = 0; i < kKorvanaHapticSignatureNames.size(); ++i)
        if (kKorvanaHapticSignatureNames[i] == raw)
            return static_cast<KorvanaHapticSignature>(i);
    return std::nullopt;
}

}  // namespace korvana
