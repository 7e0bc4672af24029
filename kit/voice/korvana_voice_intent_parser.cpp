// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/korvana_voice_intent_parser.h"

#include "core/text_case.h"

#include <chrono>

namespace korvana::KorvanaVoiceIntentParser {

VoiceCommandResolution parse(std::string_view transcript, VoiceAppDomain domain)
{
    // The two readings enclose the lowering and the whole table walk: the time shown to the user
    // is the cost of the resolution itself.
    const auto start = std::chrono::steady_clock::now();
    const std::string lowered = lowercased(transcript);

    const VoiceIntent* hit = nullptr;
    for (const VoiceIntent& intent : intentTable(domain)) {
        for (std::string_view keyword : intent.keywords) {
            if (lowered.find(keyword) != std::string::npos) {
                hit = &intent;
                break;
            }
        }
        if (hit)
            break;
    }

    VoiceCommandResolution r;
    r.transcript = std::string(transcript);
    r.domain = domain;
    if (hit) {
        r.actionID = std::string(hit->actionID);
        r.slotValue = std::string(hit->slotValue);
        r.spokenReply = std::string(hit->spokenReply);
        r.confidence = kVoiceMatchConfidence;
    } else {
        r.actionID = std::string(kVoiceUnknownAction);
        r.spokenReply = std::string(prompt(domain));
        r.confidence = kVoiceNoMatchConfidence;
    }
    const auto end = std::chrono::steady_clock::now();
    r.parseMs = std::chrono::duration<double, std::milli>(end - start).count();
    return r;
}

}  // namespace korvana::KorvanaVoiceIntentParser
