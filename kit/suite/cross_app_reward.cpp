// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/cross_app_reward.h"

namespace korvana {

namespace {

using A = KorvanaAppID;

// A milestone reached (or a visit) in the source product unlocks a finish in the target one.
// This application can earn only the last row by itself, by sharing a blueprint.
constexpr std::array<CrossAppRewardRow, kCrossAppRewardCount> kRewards{{
    {"rw_aurora_light_garland", A::auroraForge, A::giftoraStudio, "aurora_show_published",
     "Aurora Light Garland Finish", "Publish a light show in Aurora Forge"},
    {"rw_giftora_ribbon_foil", A::giftoraStudio, A::loftlineRooms, "giftora_tree_styled",
     "Ribbon Foil Wall Finish", "Style a gift tree in Giftora Studio"},
    {"rw_ventalia_carbon_wing", A::ventaliaLab, A::steerwellGarage, "ventalia_tunnel_run",
     "Carbon Wing Livery", "Complete a wind tunnel run in Ventalia Lab"},
    {"rw_horloge_guilloche_glaze", A::horlogeCraft, A::cinderaKiln, "horloge_calibre_assembled",
     "Guilloch\u00e9 Dial Glaze", "Assemble a watch calibre in Horloge Craft"},
    {"rw_stellara_nebula_dome", A::stellaraOrbit, A::lumenvaleSky, "stellara_orbit_stable",
     "Nebula Dome Sky", "Stabilise a star system in Stellara Orbit"},
    {"rw_millwright_brushed_steel", A::millwrightCNC, A::quotaplatePress, "millwright_toolpath_run",
     "Brushed Steel Plate Finish", "Run a CNC toolpath in Millwright CNC"},
    {"rw_aquaverde_living_moss", A::aquaverdeTank, A::fairwayForge, "aquaverde_tank_cycled",
     "Living Moss Green Finish", "Cycle an aquascape tank in Aquaverde Tank"},
    {"rw_bastion_obsidian_keep", A::bastionArena, A::matchpointArena, "bastion_wave_cleared",
     "Obsidian Keep Arena Skin", "Clear a defence wave in Bastion Arena"},
    {"rw_cargora_hazard_stripe", A::cargoraFleet, A::floodgateSim, "cargora_hold_balanced",
     "Hazard Stripe Barrier Finish", "Balance a cargo hold in Cargora Fleet"},
    {"rw_cablewright_braided_copper", A::cablewrightPro, A::velatrixSail, "cablewright_rack_routed",
     "Braided Copper Rigging", "Route a full rack in Cablewright Pro"},
    {"rw_sagspan_suspension_gold", A::sagspanBridge, A::balancioScales, "sagspan_bridge_loaded",
     "Suspension Gold Beam Finish", "Load-test a bridge in Sagspan Bridge"},
    {kBlueprintPioneerRewardID, A::dominaraTable, A::shardcraftFX, kMilestoneSharedFirstBlueprint,
     "Studio Blueprint Pioneer Badge", "Share or import any 3D Blueprint code"},
}};

constexpr std::array<KorvanaAppID, 14> kDiscovery{{
    A::auroraForge, A::loftlineRooms, A::cinderaKiln, A::lumenvaleSky, A::cablewrightPro, A::aquaverdeTank,
    A::velatrixSail, A::steerwellGarage, A::horlogeCraft, A::cargoraFleet, A::floodgateSim,
    A::balancioScales, A::shardcraftFX, A::sonvaraPro,
}};

}  // namespace

const std::array<CrossAppRewardRow, kCrossAppRewardCount>& crossAppRewardTable()
{
    return kRewards;
}

const std::array<KorvanaAppID, 14>& discoveryList()
{
    return kDiscovery;
}

std::vector<CrossAppReward> buildRewards(const KorvanaStudioProfile& profile)
{
    std::vector<CrossAppReward> out;
    out.reserve(kRewards.size());
    for (const auto& row : kRewards) {
        CrossAppReward r;
        r.id = std::string(row.id);
        r.sourceApp = row.sourceApp;
        r.targetApp = row.targetApp;
        r.milestoneKey = std::string(row.milestoneKey);
        r.rewardTitle = std::string(row.rewardTitle);
        r.requirementText = std::string(row.requirementText);
        r.isUnlocked = profile.milestones.contains(r.milestoneKey) ||
                       profile.visitedApps.contains(std::string(rawValue(row.sourceApp))) ||
                       profile.unlockedRewardIDs.contains(r.id);
        out.push_back(std::move(r));
    }
    return out;
}

PortfolioGraphSnapshot evaluatePortfolio(const KorvanaStudioProfile& profile, KorvanaAppID currentApp,
                                         std::string_view appStoreHost)
{
    PortfolioGraphSnapshot s;
    s.profile = profile;
    s.rewards = buildRewards(profile);
    for (const auto& r : s.rewards)
        if (r.isUnlocked)
            ++s.unlockedCount;
    for (KorvanaAppID app : kDiscovery) {
        if (app == currentApp)
            continue;
        if (s.discoveryCards.size() == kMaxDiscoveryCards)
            break;
        std::string perk(shortTagline(app));
        for (const auto& row : kRewards) {
            if (row.sourceApp == app || row.targetApp == app) {
                perk = std::string(row.rewardTitle);
                break;
            }
        }
        CrossAppDiscoveryCard card;
        card.id = "card_" + std::string(rawValue(app));
        card.app = app;
        card.perkSubtitle = std::string(shortTagline(app)) + " \u00b7 Unlocks: " + perk;
        card.appStoreURL = appStoreURL(app, appStoreHost);
        s.discoveryCards.push_back(std::move(card));
    }
    return s;
}

JsonValue toJson(const CrossAppReward& r)
{
    JsonObject o;
    o["id"] = r.id;
    o["sourceApp"] = rawValue(r.sourceApp);
    o["targetApp"] = rawValue(r.targetApp);
    o["milestoneKey"] = r.milestoneKey;
    o["rewardTitle"] = r.rewardTitle;
    o["requirementText"] = r.requirementText;
    o["isUnlocked"] = r.isUnlocked;
    return o;
}

JsonValue toJson(const CrossAppDiscoveryCard& c)
{
    JsonObject o;
    o["id"] = c.id;
    o["app"] = rawValue(c.app);
    o["perkSubtitle"] = c.perkSubtitle;
    o["appStoreURL"] = c.appStoreURL;
    o["usesIDFA"] = c.usesIDFA;
    return o;
}

}  // namespace korvana
