// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_portfolio_graph.h"

#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

namespace korvana {
namespace {

namespace fs = std::filesystem;

// One device: a local defaults file and a cloud folder, both in a scratch directory.
struct Device {
    explicit Device(const fs::path& dir, const fs::path& cloudFolder)
        : local(dir / "defaults.sqlite3"), cloud(cloudFolder)
    {
    }
    KorvanaLocalDefaultsStore local;
    KorvanaCloudFolderStore cloud;
};

class PortfolioGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::qtApplication();
    }

    std::unique_ptr<Device> device(const std::string& name, const std::string& cloud = "cloud")
    {
        fs::create_directories(m_dir / name);
        return std::make_unique<Device>(m_dir / name, m_dir / cloud);
    }

    static KorvanaStudioProfile stored(const KorvanaKeyValueStore& store)
    {
        const auto bytes = store.data(kStudioProfileKey);
        const auto p = bytes ? decodeStudioProfile(*bytes) : std::nullopt;
        EXPECT_TRUE(p);
        return p.value_or(KorvanaStudioProfile{});
    }

    static KorvanaStudioProfile profileWith(std::initializer_list<const char*> visited, std::int64_t shared = 0)
    {
        KorvanaStudioProfile p = KorvanaStudioProfile::empty(1700000000.0);
        for (const char* v : visited)
            p.visitedApps.insert(v);
        p.sharedBlueprintCount = shared;
        return p;
    }

    testing::ScratchDirectory m_dir{"korvana-portfolio"};
};

TEST_F(PortfolioGraphTest, FirstRecordSavesVersionTwoToBothStores)
{
    auto d = device("a");
    KorvanaPortfolioGraph graph(d->local, d->cloud);
    EXPECT_FALSE(d->local.data(kStudioProfileKey));
    const auto snap = graph.recordVoiceCommand(KorvanaAppID::sonvaraPro);
    EXPECT_EQ(snap.profile.voiceCommandsExecuted, 1);
    for (const KorvanaKeyValueStore* store : {static_cast<KorvanaKeyValueStore*>(&d->local),
                                              static_cast<KorvanaKeyValueStore*>(&d->cloud)}) {
        const auto p = stored(*store);
        EXPECT_EQ(p.schemaVersion, 2);
        EXPECT_EQ(p.voiceCommandsExecuted, 1);
        EXPECT_EQ(p.milestones, (std::set<std::string>{"used_handsfree_voice"}));
        EXPECT_EQ(p.visitedApps, (std::set<std::string>{"com.korvana.sonvarapro"}));
    }
    graph.recordVoiceCommand(KorvanaAppID::sonvaraPro);
    EXPECT_EQ(stored(d->cloud).voiceCommandsExecuted, 2);
}

TEST_F(PortfolioGraphTest, LoadsLocalAndCloudMergedIgnoringUndecodableCopies)
{
    auto d = device("a");
    d->local.setData(kStudioProfileKey, *encodeStudioProfile(profileWith({"A"})));
    d->cloud.setData(kStudioProfileKey, *encodeStudioProfile(profileWith({"B"})));
    EXPECT_EQ(KorvanaPortfolioGraph(d->local, d->cloud).currentProfile().visitedApps,
              (std::set<std::string>{"A", "B"}));

    // A damaged local copy counts as absent and is replaced by the next save.
    d->local.setData(kStudioProfileKey, "{\"schemaVersion\":2,");
    KorvanaPortfolioGraph graph(d->local, d->cloud);
    EXPECT_EQ(graph.currentProfile().visitedApps, (std::set<std::string>{"B"}));
    graph.recordVisit(KorvanaAppID::sonvaraPro);
    EXPECT_EQ(stored(d->local).visitedApps, (std::set<std::string>{"B", "com.korvana.sonvarapro"}));

    // Neither copy readable: an empty profile, stamped now.
    d->local.setData(kStudioProfileKey, "[]");
    d->cloud.setData(kStudioProfileKey, "not json");
    const auto fresh = KorvanaPortfolioGraph(d->local, d->cloud).currentProfile();
    EXPECT_EQ(fresh.visitedApps.size(), 0u);
    EXPECT_NEAR(fresh.updatedEpochSec, currentEpochSeconds(), 60.0);
}

TEST_F(PortfolioGraphTest, TwoDevicesSharingOneBlueprintEachCountFour)
{
    auto d1 = device("one", "cloud1"), d2 = device("two", "cloud2");
    KorvanaPortfolioGraph g1(d1->local, d1->cloud, profileWith({}, 3));
    KorvanaPortfolioGraph g2(d2->local, d2->cloud, profileWith({}, 3));
    EXPECT_EQ(g1.recordBlueprintShared(KorvanaAppID::sonvaraPro).profile.sharedBlueprintCount, 4);
    EXPECT_EQ(g2.recordBlueprintShared(KorvanaAppID::auroraForge).profile.sharedBlueprintCount, 4);
    // Device two's copy reaches device one's cloud folder.
    d1->cloud.setData(kStudioProfileKey, *d2->cloud.data(kStudioProfileKey));
    const auto merged = g1.syncFromCloud();
    EXPECT_EQ(merged.sharedBlueprintCount, 4);
    EXPECT_EQ(merged.visitedApps, (std::set<std::string>{"com.korvana.sonvarapro", "com.korvana.auroraforge"}));
    EXPECT_EQ(stored(d1->cloud), merged);
    EXPECT_EQ(stored(d1->local), merged);
}

TEST_F(PortfolioGraphTest, MetricsKeepTheirBestAndNonFiniteValuesAreNotRecorded)
{
    auto d = device("a");
    KorvanaPortfolioGraph graph(d->local, d->cloud);
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "score", 7.0);
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "score", 5.0);
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "score", std::nan(""));
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "inf", std::numeric_limits<double>::infinity());
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "lonely_key");  // no value: no metric
    graph.recordVisit(KorvanaAppID::sonvaraPro, std::nullopt, "low", -2.5);
    const std::map<std::string, double> expected{{"score", 7.0}, {"low", -2.5}};
    EXPECT_EQ(graph.currentProfile().bestMetrics, expected);
    EXPECT_EQ(stored(d->local).bestMetrics, expected);  // still saved after the NaN
}

TEST_F(PortfolioGraphTest, UnlocksByVisitOrBlueprintAndStayUnlocked)
{
    auto d = device("a");
    KorvanaPortfolioGraph graph(d->local, d->cloud);
    const auto& table = crossAppRewardTable();
    auto snap = graph.recordVisit(KorvanaAppID::sonvaraPro);
    EXPECT_EQ(snap.unlockedCount, 0);

    snap = graph.recordVisit(table[2].sourceApp);  // no milestone, just the visit
    EXPECT_TRUE(snap.rewards[2].isUnlocked);
    EXPECT_EQ(snap.unlockedCount, 1);
    EXPECT_TRUE(stored(d->cloud).unlockedRewardIDs.contains(std::string(table[2].id)));

    snap = graph.recordBlueprintShared(KorvanaAppID::sonvaraPro);
    EXPECT_TRUE(snap.rewards.back().isUnlocked);
    EXPECT_EQ(snap.rewards.back().id, "rw_universal_blueprint_pioneer");
    EXPECT_EQ(snap.unlockedCount, 2);

    // A device that only ever learns the remembered ids still shows both unlocked.
    KorvanaStudioProfile idsOnly = KorvanaStudioProfile::empty(1);
    idsOnly.unlockedRewardIDs = stored(d->local).unlockedRewardIDs;
    const auto rewards = KorvanaPortfolioGraph::buildRewards(idsOnly);
    EXPECT_TRUE(rewards[2].isUnlocked);
    EXPECT_TRUE(rewards.back().isUnlocked);
}

// A sync engine delivering another device's copy: a half-written file is ignored (and left
// alone for the engine to finish), the complete one is merged in.
TEST_F(PortfolioGraphTest, FollowsOutsideChangesOfTheCloudFolder)
{
    auto d = device("a");
    KorvanaPortfolioGraph graph(d->local, d->cloud);
    graph.recordVisit(KorvanaAppID::sonvaraPro);
    QCoreApplication::processEvents();
    const auto fileName = KorvanaCloudFolderStore::fileNameForKey(kStudioProfileKey);
    ASSERT_TRUE(fileName);
    const fs::path file = m_dir / "cloud" / *fileName;
    KorvanaStudioProfile other = profileWith({"com.korvana.loftlinerooms"});
    other.voiceCommandsExecuted = 40;
    const std::string full = *encodeStudioProfile(other);
    const std::string half = full.substr(0, full.size() / 2);

    QSignalSpy changed(&d->cloud, &KorvanaCloudFolderStore::changedExternally);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << half;
    }
    ASSERT_TRUE(changed.wait(20000) || changed.count() > 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(graph.currentProfile().visitedApps, (std::set<std::string>{"com.korvana.sonvarapro"}));
    EXPECT_EQ(d->cloud.data(kStudioProfileKey), half);

    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << full.substr(half.size());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return graph.currentProfile().visitedApps.contains("com.korvana.loftlinerooms"); }, 30000));
    EXPECT_EQ(graph.currentProfile().voiceCommandsExecuted, 40);
    // The merged copy went back to both stores.
    EXPECT_EQ(stored(d->cloud), graph.currentProfile());
    EXPECT_EQ(stored(d->local), graph.currentProfile());
}

// Two processes, each with its own local store, one shared cloud folder, recording at the
// same time: once each has seen the other finish, both reload the same profile.
TEST_F(PortfolioGraphTest, TwoProcessesSharingACloudFolderConverge)
{
    const fs::path cloud = m_dir / "cloud";
    const char* apps[2] = {"com.korvana.cinderakiln", "com.korvana.velatrixsail"};
    const int counts[2] = {30, 45};
    QProcess writers[2];
    fs::path outputs[2];
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(m_dir / std::to_string(i));
        outputs[i] = m_dir / std::to_string(i) / "profile.json";
        writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
        writers[i].start(QStringLiteral(KORVANA_PORTFOLIO_WRITER),
                         {QString::fromStdString((m_dir / std::to_string(i) / "defaults.sqlite3").string()),
                          QString::fromStdString(cloud.string()), QString::fromUtf8(apps[i]),
                          QString::fromUtf8(apps[1 - i]), QString::number(counts[i]),
                          QString::fromStdString(outputs[i].string())});
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writers[i].waitForStarted(30000));
    const bool bothDone = QTest::qWaitFor([&] {
        return (fs::exists(outputs[0]) && fs::exists(outputs[1])) ||
               writers[0].state() == QProcess::NotRunning || writers[1].state() == QProcess::NotRunning;
    }, 200000);
    ASSERT_TRUE(bothDone);
    for (int i = 0; i < 2; ++i)
        std::ofstream(outputs[i].string() + ".exit") << "";
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(writers[i].waitForFinished(60000));
        EXPECT_EQ(writers[i].exitCode(), 0);
    }
    std::optional<KorvanaStudioProfile> profiles[2];
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(outputs[i], std::ios::binary);
        profiles[i] = decodeStudioProfile(std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(profiles[i]);
    }
    EXPECT_EQ(*profiles[0], *profiles[1]);
    const auto& p = *profiles[0];
    EXPECT_EQ(p.visitedApps, (std::set<std::string>{apps[0], apps[1]}));
    EXPECT_EQ(p.milestones.size(), 11u);  // 5 steps per device + used_handsfree_voice
    EXPECT_TRUE(p.bestMetrics.contains(std::string("done_") + apps[0]));
    EXPECT_TRUE(p.bestMetrics.contains(std::string("done_") + apps[1]));
    EXPECT_GE(p.voiceCommandsExecuted, 45);
    EXPECT_LE(p.voiceCommandsExecuted, 75);
}

}  // namespace
}  // namespace korvana
