// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaVoiceIntentParser: resolves one command phrase into a VoiceCommandResolution for one
// domain, on the device, from the domain's fixed keyword table. The phrase is lowered (full
// Unicode mapping) and each intent's keywords are looked for as substrings, intents in table
// order; the first hit decides. The resolution records how long it took.
//
//   auto r = korvana::KorvanaVoiceIntentParser::parse("Dim the seats", VoiceAppDomain::cinequill);
//   r.actionID == "toggle_recliners";   // "seat" belongs to an earlier intent than "dim"
//   r.confidence == 0.94f;
#pragma once

#include "voice/voice_app_domain.h"

#include <string>
#include <string_view>

namespace korvana {

struct VoiceCommandResolution {
    std::string transcript;   // the phrase exactly as passed in
    VoiceAppDomain domain = VoiceAppDomain::cinequill;
    std::string actionID;     // "unknown" when nothing matched
    std::string slotValue;    // empty when nothing matched
    std::string spokenReply;  // the intent's reply, or the domain's prompt
    float confidence = 0.0f;  // 0.94 on a match, 0.4 otherwise
    double parseMs = 0.0;     // wall time of the resolution, full precision

    bool operator==(const VoiceCommandResolution&) const = default;
};

inline constexpr float kVoiceMatchConfidence = 0.94f;
inline constexpr float kVoiceNoMatchConfidence = 0.4f;
inline constexpr std::string_view kVoiceUnknownAction = "unknown";

namespace KorvanaVoiceIntentParser {

// Never fails: every phrase, the empty one included, yields a resolution.
VoiceCommandResolution parse(std::string_view transcript, VoiceAppDomain domain);

}  // namespace KorvanaVoiceIntentParser

}  // namespace korvana
