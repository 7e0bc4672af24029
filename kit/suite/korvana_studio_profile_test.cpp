// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/cross_app_reward.h"
#include "suite/cross_app_reward_json.h"
#include "suite/korvana_studio_profile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvana {
namespace {

// "m3" and the like. Appended, not "m" + std::to_string(n): g++ 12 at -O3 misreads a literal
// plus a temporary string as an overlapping copy.
std::string numbered(char prefix, int n)
{
    std::string out(1, prefix);
    out += std::to_string(n);
    return out;
}

// Small vocabularies so that generated profiles overlap.
KorvanaStudioProfile randomProfile(std::mt19937& rng)
{
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    KorvanaStudioProfile p;
    p.schemaVersion = 1 + pick(3);
    p.updatedEpochSec = 1.7e9 + pick(1000) * 0.25;
    for (int i = pick(4); i > 0; --i)
        p.visitedApps.insert(std::string(rawValue(allKorvanaAppIDs()[pick(24)])));
    for (int i = pick(4); i > 0; --i)
        p.milestones.insert(numbered('m', pick(6)));
    for (int i = pick(3); i > 0; --i)
        p.unlockedRewardIDs.insert(std::string(crossAppRewardTable()[pick(12)].id));
    p.sharedBlueprintCount = pick(6);
    p.voiceCommandsExecuted = pick(6);
    for (int i = pick(4); i > 0; --i)
        p.bestMetrics[numbered('k', pick(4))] = (pick(200) - 100) * 0.5;
    return p;
}

TEST(KorvanaStudioProfile, MergeIsCommutativeAssociativeAndIdempotent)
{
    std::mt19937 rng(20240611);
    for (int i = 0; i < 300; ++i) {
        const auto a = randomProfile(rng), b = randomProfile(rng), c = randomProfile(rng);
        EXPECT_EQ(a.mergeCRDT(b), b.mergeCRDT(a));
        EXPECT_EQ(a.mergeCRDT(b).mergeCRDT(c), a.mergeCRDT(b.mergeCRDT(c)));
        EXPECT_EQ(a.mergeCRDT(a), a);
        // Nothing is lost: each side's metrics are at most the merged ones.
        const auto m = a.mergeCRDT(b);
        for (const auto& [k, v] : b.bestMetrics)
            EXPECT_GE(m.bestMetrics.at(k), v);
    }
}

TEST(KorvanaStudioProfile, MergeRulesPerField)
{
    KorvanaStudioProfile a = KorvanaStudioProfile::empty(100.0), b = KorvanaStudioProfile::empty(50.0);
    a.visitedApps = {"A"};
    b.visitedApps = {"B"};
    a.sharedBlueprintCount = 4;
    b.sharedBlueprintCount = 4;  // two devices that each went from 3 to 4
    a.voiceCommandsExecuted = 2;
    b.voiceCommandsExecuted = 9;
    a.bestMetrics = {{"only_a", -3.0}, {"both", 7.0}};
    b.bestMetrics = {{"only_b", -1e300}, {"both", 5.0}};
    const auto m = a.mergeCRDT(b);
    EXPECT_EQ(m.updatedEpochSec, 100.0);
    EXPECT_EQ(m.visitedApps, (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(m.sharedBlueprintCount, 4);
    EXPECT_EQ(m.voiceCommandsExecuted, 9);
    EXPECT_EQ(m.bestMetrics, (std::map<std::string, double>{{"only_a", -3.0}, {"both", 7.0}, {"only_b", -1e300}}));
}

TEST(KorvanaStudioProfile, JsonRoundTripAndSortedKeys)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i) {
        const auto p = randomProfile(rng);
        const auto bytes = encodeStudioProfile(p);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(decodeStudioProfile(*bytes), p) << *bytes;
    }
    KorvanaStudioProfile p = KorvanaStudioProfile::empty(1700000000.5);
    p.visitedApps = {"com.korvana.sonvarapro"};
    p.bestMetrics = {{"x", 2.0}};
    EXPECT_EQ(encodeStudioProfile(p),
              R"({"bestMetrics":{"x":2},"milestones":[],"schemaVersion":2,"sharedBlueprintCount":0,)"
              R"("unlockedRewardIDs":[],"updatedEpochSec":1700000000.5,"visitedApps":["com.korvana.sonvarapro"],)"
              R"("voiceCommandsExecuted":0})");
}

TEST(KorvanaStudioProfile, DecodingNeedsAllEightKeysWithTheirTypes)
{
    const std::string good =
        R"({"bestMetrics":{"x":2},"milestones":["m"],"schemaVersion":2,"sharedBlueprintCount":1,)"
        R"("unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":["a"],"voiceCommandsExecuted":3})";
    ASSERT_TRUE(decodeStudioProfile(good));
    const char* keys[] = {"bestMetrics", "milestones", "schemaVersion", "sharedBlueprintCount",
                          "unlockedRewardIDs", "updatedEpochSec", "visitedApps", "voiceCommandsExecuted"};
    for (const char* key : keys) {
        const std::string needle = std::string("\"") + key + "\":";
        std::string renamed = good;
        renamed.replace(renamed.find(needle), needle.size(), std::string("\"_") + key + "\":");
        EXPECT_FALSE(decodeStudioProfile(renamed)) << key;
    }
    const char* bad[] = {
        "",
        "null",
        "[]",
        R"({"bestMetrics":{"x":2},"milestones":["m"],"schemaVersion":2,"sharedBlueprintCount":1,"unlo)",  // cut off
        R"({"bestMetrics":{"x":"2"},"milestones":[],"schemaVersion":2,"sharedBlueprintCount":1,"unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":[],"voiceCommandsExecuted":3})",
        R"({"bestMetrics":{},"milestones":[1],"schemaVersion":2,"sharedBlueprintCount":1,"unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":[],"voiceCommandsExecuted":3})",
        R"({"bestMetrics":{},"milestones":[],"schemaVersion":2.5,"sharedBlueprintCount":1,"unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":[],"voiceCommandsExecuted":3})",
        R"({"bestMetrics":{},"milestones":[],"schemaVersion":2,"sharedBlueprintCount":1,"unlockedRewardIDs":"a","updatedEpochSec":5,"visitedApps":[],"voiceCommandsExecuted":3})",
        R"({"bestMetrics":[],"milestones":[],"schemaVersion":2,"sharedBlueprintCount":1,"unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":[],"voiceCommandsExecuted":3})",
        R"({"bestMetrics":{},"milestones":[],"schemaVersion":2,"sharedBlueprintCount":1,"unlockedRewardIDs":[],"updatedEpochSec":"5","visitedApps":[],"voiceCommandsExecuted":3})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeStudioProfile(text)) << text;
}

TEST(KorvanaStudioProfile, CanonicalHashIgnoresTimeAndSetOrder)
{
    const std::string a =
        R"({"bestMetrics":{"speed":1.5,"acc":0.25},"milestones":["b","a"],"schemaVersion":2,"sharedBlueprintCount":1,)"
        R"("unlockedRewardIDs":[],"updatedEpochSec":5,"visitedApps":["y","x"],"voiceCommandsExecuted":3})";
    const std::string b =
        R"({"bestMetrics":{"acc":0.25,"speed":1.5},"milestones":["a","b"],"schemaVersion":2,"sharedBlueprintCount":1,)"
        R"("unlockedRewardIDs":[],"updatedEpochSec":99999,"visitedApps":["x","y","x"],"voiceCommandsExecuted":3})";
    const auto pa = decodeStudioProfile(a), pb = decodeStudioProfile(b);
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(canonicalStudioProfileJson(*pa),
              R"({"metricKeys":["acc","speed"],"metricVals":[0.25,1.5],"milestones":["a","b"],"schemaVersion":2,)"
              R"("sharedBlueprintCount":1,"unlockedRewardIDs":[],"visitedApps":["x","y"],"voiceCommandsExecuted":3})");
    // Digest of the text above, computed independently (Python hashlib).
    EXPECT_EQ(pa->canonicalSHA256(), "6e19a8cf3d94e759191d93c9fe2e24ecb0df1d0f1720a1880ae88cd72841fa63");
    EXPECT_EQ(pa->canonicalSHA256(), pb->canonicalSHA256());
    auto pc = *pa;
    pc.voiceCommandsExecuted = 4;
    EXPECT_NE(pc.canonicalSHA256(), pa->canonicalSHA256());
}

TEST(CrossAppReward, UnlockedByMilestoneVisitOrEarlierUnlock)
{
    const auto& table = crossAppRewardTable();
    EXPECT_EQ(table.back().id, "rw_universal_blueprint_pioneer");
    EXPECT_EQ(table.back().milestoneKey, "shared_first_blueprint");
    for (const auto& row : table) {
        EXPECT_NE(row.sourceApp, KorvanaAppID::sonvaraPro) << row.id;
        EXPECT_NE(row.targetApp, KorvanaAppID::sonvaraPro) << row.id;
    }
    KorvanaStudioProfile fresh = KorvanaStudioProfile::empty(1);
    fresh.visitedApps = {"com.korvana.sonvarapro"};
    EXPECT_EQ(evaluatePortfolio(fresh, KorvanaAppID::sonvaraPro).unlockedCount, 0);

    auto byVisit = fresh, byMilestone = fresh, byId = fresh;
    byVisit.visitedApps.insert(std::string(rawValue(table[3].sourceApp)));
    byMilestone.milestones.insert("shared_first_blueprint");
    byId.unlockedRewardIDs.insert(std::string(table[5].id));
    const auto visit = buildRewards(byVisit), milestone = buildRewards(byMilestone), id = buildRewards(byId);
    EXPECT_EQ(writeCanonicalJson(toJson(milestone.back())),
              R"({"id":"rw_universal_blueprint_pioneer","isUnlocked":true,"milestoneKey":"shared_first_blueprint",)"
              R"("requirementText":"Share or import any 3D Blueprint code","rewardTitle":"Studio Blueprint Pioneer Badge",)"
              R"("sourceApp":"com.korvana.dominaratable","targetApp":"com.korvana.shardcraftfx"})");
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(visit[i].isUnlocked, i == 3) << i;
        EXPECT_EQ(milestone[i].isUnlocked, i == 11) << i;
        EXPECT_EQ(id[i].isUnlocked, i == 5) << i;
    }
}

TEST(CrossAppReward, EvaluateGivesAtMostEightCardsNeverForTheCurrentApp)
{
    const KorvanaStudioProfile p = KorvanaStudioProfile::empty(1);
    for (KorvanaAppID app : allKorvanaAppIDs()) {
        const auto snap = evaluatePortfolio(p, app);
        EXPECT_EQ(snap.rewards.size(), 12u);
        EXPECT_EQ(snap.discoveryCards.size(), 8u);
        for (const auto& card : snap.discoveryCards) {
            EXPECT_NE(card.app, app);
            EXPECT_EQ(card.id, "card_" + std::string(rawValue(card.app)));
            EXPECT_FALSE(card.usesIDFA);
        }
    }
    const auto own = evaluatePortfolio(p, KorvanaAppID::sonvaraPro);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(own.discoveryCards[i].app, discoveryList()[i]);
    // The first card's perk is the first reward naming its product.
    EXPECT_EQ(own.discoveryCards[0].perkSubtitle,
              std::string(shortTagline(KorvanaAppID::auroraForge)) + " \u00b7 Unlocks: Aurora Light Garland Finish");
    EXPECT_EQ(own.discoveryCards[0].appStoreURL, appStoreURL(KorvanaAppID::auroraForge));
}

}  // namespace
}  // namespace korvana
