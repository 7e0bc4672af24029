// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rewards and discovery cards derived from a studio profile: the fixed table of 12
// cross-app rewards (a milestone or visit in one product unlocks a finish in another), the
// fixed discovery list of products to advertise, and the evaluated snapshot a sheet shows.
//
//   auto snap = korvana::evaluatePortfolio(profile, KorvanaAppID::sonvaraPro);
//   snap.unlockedCount;                  // rewards with isUnlocked
//   snap.discoveryCards.size() <= 8;     // never a card for the current product
#pragma once

#include "core/canonical_json.h"
#include "suite/korvana_app_id.h"
#include "suite/korvana_studio_profile.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct CrossAppReward {
    std::string id;
    KorvanaAppID sourceApp = KorvanaAppID::auroraForge;
    KorvanaAppID targetApp = KorvanaAppID::auroraForge;
    std::string milestoneKey;
    std::string rewardTitle;
    std::string requirementText;
    bool isUnlocked = false;

    bool operator==(const CrossAppReward&) const = default;
};

struct CrossAppDiscoveryCard {
    std::string id;  // "card_" + the product's raw value
    KorvanaAppID app = KorvanaAppID::auroraForge;
    std::string perkSubtitle;
    std::string appStoreURL;
    bool usesIDFA = false;

    bool operator==(const CrossAppDiscoveryCard&) const = default;
};

struct PortfolioGraphSnapshot {
    KorvanaStudioProfile profile;
    std::vector<CrossAppReward> rewards;  // table order
    std::int64_t unlockedCount = 0;
    std::vector<CrossAppDiscoveryCard> discoveryCards;
    bool usesIDFA = false;

    bool operator==(const PortfolioGraphSnapshot&) const = default;
};

struct CrossAppRewardRow {
    std::string_view id;
    KorvanaAppID sourceApp;
    KorvanaAppID targetApp;
    std::string_view milestoneKey;
    std::string_view rewardTitle;
    std::string_view requirementText;
};

inline constexpr std::size_t kCrossAppRewardCount = 12;
inline constexpr std::size_t kMaxDiscoveryCards = 8;
inline constexpr std::string_view kBlueprintPioneerRewardID = "rw_universal_blueprint_pioneer";

// The reward table, in its fixed order; the blueprint pioneer row is last.
const std::array<CrossAppRewardRow, kCrossAppRewardCount>& crossAppRewardTable();
// The products to advertise, in order; this application's own product is last.
const std::array<KorvanaAppID, 14>& discoveryList();

// One reward per table row; unlocked when its milestone was reached, its source product was
// visited, or its id was unlocked before.
std::vector<CrossAppReward> buildRewards(const KorvanaStudioProfile& profile);
// The rewards, their unlocked count and up to 8 discovery cards for products other than
// currentApp. Pure: touches no storage.
PortfolioGraphSnapshot evaluatePortfolio(const KorvanaStudioProfile& profile, KorvanaAppID currentApp,
                                         std::string_view appStoreHost = kDefaultAppStoreHost);

// JSON forms with the field names as keys (products as raw values).
JsonValue toJson(const CrossAppReward& reward);
JsonValue toJson(const CrossAppDiscoveryCard& card);

}  // namespace korvana
