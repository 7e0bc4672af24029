// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_challenge_seed.h"
#include "liveops/korvana_daily_contract_engine.h"
#include "liveops/korvana_ecosystem_hub_model.h"
#include "liveops/korvana_ecosystem_portals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <set>

namespace korvana {
namespace {

using namespace std::chrono;
constexpr const char* kApp = "com.korvana.sonvarapro";

system_clock::time_point utc(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0)
{
    return sys_days(year_month_day(year(y), month(m), day(d))) + hours(hh) + minutes(mm) + seconds(ss);
}

size_t templateIndex(const std::string& title)
{
    for (size_t i = 0; i < kDailyContractTemplates.size(); ++i)
        if (kDailyContractTemplates[i].title == title)
            return i;
    return 99;
}

// Searches days from 2025-01-01 for one whose hash gives the wanted first template.
system_clock::time_point dayWithFirstTemplate(uint64_t wanted)
{
    for (int i = 0; i < 1000; ++i) {
        const auto date = utc(2025, 1, 1) + days(i);
        const auto h = KorvanaDailyChallengeSeed::deterministicHash(KorvanaDailyChallengeSeed::todaySeedID(date), kApp);
        if (h % 5 == wanted)
            return date;
    }
    ADD_FAILURE() << "no day found";
    return {};
}

TEST(KorvanaDailyContractEngine, PicksThreeConsecutiveTemplatesFromTheHash)
{
    struct Case { uint64_t first; size_t expected[3]; };
    const Case cases[] = {{0, {0, 1, 2}}, {3, {3, 4, 0}}, {4, {4, 0, 1}}};
    for (const auto& c : cases) {
        const auto date = dayWithFirstTemplate(c.first) + hours(13);
        const auto contracts = KorvanaDailyContractEngine::contractsForToday(kApp, date);
        ASSERT_EQ(contracts.size(), 3u);
        const std::string seed = KorvanaDailyChallengeSeed::todaySeedID(date);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(templateIndex(contracts[k].title), c.expected[k]) << seed << " #" << k;
            EXPECT_EQ(contracts[k].rewardPoints, kDailyContractTemplates[c.expected[k]].rewardPoints);
            EXPECT_EQ(contracts[k].id, seed + "_" + std::to_string(k));
            EXPECT_EQ(contracts[k].seedID, seed);
            EXPECT_FALSE(contracts[k].completed);
        }
    }
}

TEST(KorvanaDailyContractEngine, SameDayAndProductGiveTheSameContracts)
{
    const auto morning = KorvanaDailyContractEngine::contractsForToday(kApp, utc(2025, 3, 7, 0, 0, 0));
    const auto night = KorvanaDailyContractEngine::contractsForToday(kApp, utc(2025, 3, 7, 23, 59, 59));
    EXPECT_EQ(morning, night);
    EXPECT_EQ(morning[0].id, "2025-03-07_0");
    const auto next = KorvanaDailyContractEngine::contractsForToday(kApp, utc(2025, 3, 7, 23, 59, 59) + seconds(1));
    EXPECT_EQ(next[0].seedID, "2025-03-08");
    EXPECT_EQ(next[2].id, "2025-03-08_2");
}

TEST(KorvanaEcosystemPortals, NineRowsWithCinequillFifth)
{
    const auto rows = KorvanaEcosystemPortals::allDestinations("hub.example.org");
    ASSERT_EQ(rows.size(), 9u);
    const EcosystemPortalDestination cinequill{"cinequill",
                                               "Cinequill 3D",
                                               "Head downstairs to the 135\" 7.1.4 Dolby Atmos cinema",
                                               "tv.and.hifispeaker.fill",
                                               "#EAB308",
                                               "cinequill3d://open",
                                               "https://hub.example.org/app/cinequill3d"};
    EXPECT_EQ(rows[4], cinequill);
    std::set<std::string> ids;
    for (const auto& r : rows) {
        ids.insert(r.id);
        EXPECT_EQ(r.accentHex.size(), 7u);
        EXPECT_EQ(r.accentHex[0], '#');
        EXPECT_TRUE(r.urlScheme.ends_with("://open")) << r.urlScheme;
        EXPECT_TRUE(r.webPreviewURL.starts_with("https://hub.example.org/app/")) << r.webPreviewURL;
    }
    EXPECT_EQ(ids.size(), 9u);
}

TEST(KorvanaEcosystemHubModel, TicksLiveInTheModelAndUnparsableLinksAreHidden)
{
    KorvanaEcosystemHubModel hub;
    hub.setCurrentApp(QString::fromUtf8(kApp));
    ASSERT_EQ(hub.contracts().size(), 3u);
    EXPECT_EQ(hub.seedID(), QString::fromStdString(
                                KorvanaDailyChallengeSeed::todaySeedID(std::chrono::system_clock::now())));
    QSignalSpy toggled(&hub, &KorvanaEcosystemHubModel::contractToggled);
    hub.toggleContract(1);
    EXPECT_TRUE(hub.contracts()[1].completed);
    hub.toggleContract(1);
    EXPECT_FALSE(hub.contracts()[1].completed);
    EXPECT_EQ(toggled.count(), 2);
    hub.toggleContract(7);
    hub.toggleContract(-1);
    EXPECT_EQ(toggled.count(), 2);

    EXPECT_EQ(hub.portalsForQml().size(), 9);
    EXPECT_TRUE(hub.portalsForQml()[4].toMap().value(QStringLiteral("hasPreview")).toBool());
    struct Case { const char* url; bool ok; };
    const Case cases[] = {{"https://hub.korvana.studio/app/x", true}, {"https://", false}, {"not a url", false},
                          {"https://exa mple.com/app", false}, {"", false}, {"/app/x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(KorvanaEcosystemHubModel::isOpenableUrl(QString::fromUtf8(c.url)), c.ok) << c.url;
}

}  // namespace
}  // namespace korvana
