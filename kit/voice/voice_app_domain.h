// SPDX-License-Identifier: GPL-3.0-or-later
//
// VoiceAppDomain: the command domains of the suite's products, in their fixed declared order,
// each with the quick commands its hands-free sheet offers, its ordered intent table and the
// prompt it replies with when no intent matches. This application's own domain is `cinequill`.
//
//   korvana::rawValue(VoiceAppDomain::cinequill) == "cinequill"
//   korvana::quickCommands(VoiceAppDomain::cinequill).front() == "Recline seats"
//   korvana::voiceAppDomainFromRawValue("Cinequill") == std::nullopt   // exact text only
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace korvana {

enum class VoiceAppDomain {
    verdanest,
    forgehaven,
    brickloom,
    tidecraft,
    skyvane,
    hearthline,
    luminaire,
    stratoscape,
    gearwright,
    atelion,
    cargobay,
    rigsmith,
    floodplain,
    balancework,
    trailhaul,
    vaultline,
    cinequill,
    sonvara,
    harborline,
};

inline constexpr std::size_t kVoiceAppDomainCount = 19;

// One row of a domain's intent table. Keywords are lower case and tested in order as
// substrings of the lowered phrase.
struct VoiceIntent {
    std::span<const std::string_view> keywords;
    std::string_view actionID;
    std::string_view slotValue;
    std::string_view spokenReply;
};

// Every domain in declared order.
const std::array<VoiceAppDomain, kVoiceAppDomainCount>& allVoiceAppDomains();

std::string_view rawValue(VoiceAppDomain domain);
// Exact, case-sensitive match of a raw value; any other text gives nothing.
std::optional<VoiceAppDomain> voiceAppDomainFromRawValue(std::string_view raw);

// Three or four short phrases, in the order the sheet shows them.
std::span<const std::string_view> quickCommands(VoiceAppDomain domain);
// The intents in test order.
std::span<const VoiceIntent> intentTable(VoiceAppDomain domain);
// The reply when no intent matches.
std::string_view prompt(VoiceAppDomain domain);

}  // namespace korvana
