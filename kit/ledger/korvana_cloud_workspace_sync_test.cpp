// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/korvana_cloud_workspace_sync.h"

#include "core/testing/folder_lock_holder.h"
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "share/share_codec.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korvana {
namespace {

namespace fs = std::filesystem;
using Ledger = UniversalWorkspaceLedger;

constexpr KorvanaAppID kApp = KorvanaAppID::sonvaraPro;
const std::string kKey = "com.korvana.workspace_crdt.com.korvana.sonvarapro";

double nowEpochSec()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Korvana3DBlueprint room(double screenIn, std::string title = "Cinequill room")
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, std::move(title), "ambient",
                              {{"screenIn", screenIn}, {"seatFt", 12}}, {{"blackout", true}}, {});
}

std::optional<double> savedScreen(const Ledger& ledger, const std::string& id)
{
    const auto it = ledger.savedBlueprintsByID.find(id);
    if (it == ledger.savedBlueprintsByID.end())
        return std::nullopt;
    const std::optional<Korvana3DBlueprint> blueprint = KorvanaUGCShareCodec::decode(it->second);
    if (!blueprint || !blueprint->parameters().count("screenIn"))
        return std::nullopt;
    return blueprint->parameters().at("screenIn");
}

class WorkspaceSyncTest : public ::testing::Test {
protected:
    void SetUp() override { openStores(); }
    void openStores()
    {
        m_local = std::make_unique<KorvanaLocalDefaultsStore>(m_dir / "defaults.sqlite3");
        m_cloud = std::make_unique<KorvanaCloudFolderStore>(m_dir / "cloud-kv");
    }
    KorvanaCloudWorkspaceSync makeSync() { return KorvanaCloudWorkspaceSync(kApp, *m_local, *m_cloud); }

    testing::ScratchDirectory m_dir{"korvana-ledger"};  // outlives the stores in it
    std::unique_ptr<KorvanaLocalDefaultsStore> m_local;
    std::unique_ptr<KorvanaCloudFolderStore> m_cloud;
};

TEST_F(WorkspaceSyncTest, FirstSaveStoresTheSameLedgerInBothStores)
{
    EXPECT_EQ(KorvanaCloudWorkspaceSync::storageKey(kApp), kKey);
    const double before = nowEpochSec();
    KorvanaCloudWorkspaceSync sync = makeSync();
    EXPECT_EQ(sync.key(), kKey);
    const Ledger saved = sync.saveBlueprint("theater_latest", room(135));

    EXPECT_EQ(saved.appID, "com.korvana.sonvarapro");
    EXPECT_GE(saved.updatedEpochSec, before);
    EXPECT_EQ(saved.savedBlueprintsByID.size(), 1u);
    EXPECT_EQ(KorvanaUGCShareCodec::decode(saved.savedBlueprintsByID.at("theater_latest")), room(135));
    EXPECT_TRUE(saved.highScores.empty());
    EXPECT_TRUE(saved.preferences.empty());
    EXPECT_EQ(sync.currentLedger(), saved);
    EXPECT_EQ(m_local->data(kKey), saved.toJSON());
    EXPECT_EQ(m_cloud->data(kKey), saved.toJSON());
}

TEST_F(WorkspaceSyncTest, SavesReplaceTheSameIdAndAddNewIds)
{
    {
        KorvanaCloudWorkspaceSync sync = makeSync();
        sync.saveBlueprint("theater_latest", room(120));
        sync.saveBlueprint("theater_latest", room(150));
        sync.saveBlueprint("other", room(101));
    }
    const Ledger reloaded = makeSync().currentLedger();
    EXPECT_EQ(reloaded.savedBlueprintsByID.size(), 2u);
    EXPECT_EQ(savedScreen(reloaded, "theater_latest"), 150);
    EXPECT_EQ(savedScreen(reloaded, "other"), 101);
}

TEST_F(WorkspaceSyncTest, BlueprintsTheCodecRefusesAreNotStored)
{
    KorvanaCloudWorkspaceSync sync = makeSync();
    const Ledger first = sync.saveBlueprint("theater_latest", room(120));
    const std::optional<std::string> storedBytes = m_local->data(kKey);
    const Korvana3DBlueprint farNode(1, BlueprintSceneKind::roomLayout, "t", "p", {}, {},
                                     {BlueprintPlacedNode{"seat", 10000.5f, 0, 0, 0, 1}});
    for (const Korvana3DBlueprint& refused : {room(130, " \n\t "), room(130, ""), farNode}) {
        EXPECT_EQ(sync.saveBlueprint("theater_latest", refused), first);
        EXPECT_EQ(m_local->data(kKey), storedBytes);
        EXPECT_EQ(m_cloud->data(kKey), storedBytes);
    }
}

// A device whose clock ran ahead stamped the stored ledger in the future: until the real clock
// passes that stamp, new saves cannot replace its entries, but new ids are still added.
TEST_F(WorkspaceSyncTest, StampFromAFastClockKeepsItsEntries)
{
    const double future = nowEpochSec() + 3600;
    KorvanaCloudWorkspaceSync seeded = makeSync();
    const Ledger stored = seeded.saveBlueprint("theater_latest", room(140));
    Ledger ahead = stored;
    ahead.updatedEpochSec = future;
    ASSERT_TRUE(m_local->setData(kKey, *ahead.toJSON()));
    ASSERT_TRUE(m_cloud->setData(kKey, *ahead.toJSON()));

    KorvanaCloudWorkspaceSync sync = makeSync();
    Ledger after = sync.saveBlueprint("theater_latest", room(100));
    EXPECT_EQ(after.savedBlueprintsByID.at("theater_latest"), stored.savedBlueprintsByID.at("theater_latest"));
    after = sync.saveBlueprint("new_id", room(100));
    EXPECT_EQ(savedScreen(after, "new_id"), 100);
    EXPECT_EQ(after.updatedEpochSec, future);
    EXPECT_EQ(Ledger::fromJSON(*m_cloud->data(kKey)), after);
}

TEST_F(WorkspaceSyncTest, HighScoresOnlyRise)
{
    KorvanaCloudWorkspaceSync sync = makeSync();
    const struct {
        const char* key;
        std::int64_t offered;
        std::int64_t kept;
    } steps[] = {{"laps", 80, 80}, {"laps", 50, 80}, {"laps", 90, 90}, {"debt", -5, -5}};
    for (const auto& step : steps)
        EXPECT_EQ(sync.recordHighScore(step.key, step.offered).highScores.at(step.key), step.kept) << step.key;
    EXPECT_EQ(makeSync().currentLedger().highScores, (std::map<std::string, std::int64_t>{{"laps", 90}, {"debt", -5}}));
}

// Saves from several threads: every merge is kept, and the stores end with the last merge,
// not with an older one that happened to be written later.
TEST_F(WorkspaceSyncTest, ConcurrentSavesReachTheStoresInMergeOrder)
{
    // Writes that take a varying time, as on a busy disk, so that a later merge can overtake
    // an earlier one on its way to the store.
    class UnevenStore final : public KorvanaKeyValueStore {
    public:
        explicit UnevenStore(KorvanaKeyValueStore& inner) : m_inner(inner) {}
        std::optional<std::string> data(std::string_view key) const override { return m_inner.data(key); }
        bool setData(std::string_view key, std::string_view bytes) override
        {
            std::this_thread::sleep_for(std::chrono::microseconds(std::hash<std::string_view>{}(bytes) % 3000));
            return m_inner.setData(key, bytes);
        }
        bool remove(std::string_view key) override { return m_inner.remove(key); }
        bool synchronize() override { return m_inner.synchronize(); }

    private:
        KorvanaKeyValueStore& m_inner;
    };
    UnevenStore local(*m_local);
    UnevenStore cloud(*m_cloud);
    KorvanaCloudWorkspaceSync sync(kApp, local, cloud);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&sync, round, t] {
                for (int i = 0; i < 6; ++i)
                    sync.recordHighScore(std::to_string(round) + "_" + std::to_string(t) + "_" + std::to_string(i), i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const Ledger final = sync.currentLedger();
        EXPECT_EQ(final.highScores.size(), 24u * (round + 1));
        EXPECT_EQ(m_local->data(kKey), final.toJSON()) << round;
        EXPECT_EQ(m_cloud->data(kKey), final.toJSON()) << round;
    }
}

// Another app instance holds the cloud folder's lock while the user saves on the UI thread:
// the save returns with the lock still held, the local copy has it at once, and the cloud copy
// gets it once the lock is free, merged with what the other instance wrote meanwhile (newer
// stamp wins a shared id, high scores by maximum, ids of either side kept).
TEST_F(WorkspaceSyncTest, SaveWhileTheCloudFolderIsLockedLandsAfterTheLock)
{
    testing::qtApplication();  // this thread is the application's UI thread
    KorvanaCloudWorkspaceSync sync = makeSync();
    sync.recordHighScore("laps", 50);
    const fs::path cloudFolder = m_dir / "cloud-kv";
    KorvanaCloudFolderStore otherInstance(cloudFolder);
    Ledger saved;
    {
        testing::FolderLockHolder lock(cloudFolder);
        ASSERT_TRUE(lock.locked());
        saved = sync.saveBlueprint("theater_latest", room(150));
        saved = sync.recordHighScore("laps", 60);
        EXPECT_EQ(savedScreen(saved, "theater_latest"), 150);
        EXPECT_EQ(savedScreen(*Ledger::fromJSON(m_local->data(kKey).value_or("")), "theater_latest"), 150);
        const std::optional<Ledger> cloudFileNow = Ledger::fromJSON(otherInstance.data(kKey).value_or(""));
        ASSERT_TRUE(cloudFileNow.has_value());
        EXPECT_EQ(savedScreen(*cloudFileNow, "theater_latest"), std::nullopt) << "written past the lock";

        // The other instance's save in its turn: older than ours for the shared id.
        const Ledger theirs{"com.korvana.sonvarapro", saved.updatedEpochSec - 100,
                            {{"theater_latest", KorvanaUGCShareCodec::encode(room(120)).shareCode},
                             {"their_room", KorvanaUGCShareCodec::encode(room(110)).shareCode}},
                            {{"laps", 90}, {"their_score", 7}},
                            {{"units", "metric"}}};
        ASSERT_TRUE(otherInstance.setData(kKey, *theirs.toJSON()));
    }
    // The limit only ends a test whose changes never land.
    ASSERT_TRUE(m_cloud->waitForPendingChanges(std::chrono::minutes(2)));
    const std::optional<Ledger> landed = Ledger::fromJSON(otherInstance.data(kKey).value_or(""));
    ASSERT_TRUE(landed.has_value());
    EXPECT_EQ(savedScreen(*landed, "theater_latest"), 150);
    EXPECT_EQ(savedScreen(*landed, "their_room"), 110);
    EXPECT_EQ(landed->highScores, (std::map<std::string, std::int64_t>{{"laps", 90}, {"their_score", 7}}));
    EXPECT_EQ(landed->preferences.at("units"), "metric");
    EXPECT_EQ(landed->updatedEpochSec, Ledger::fromJSON(*m_local->data(kKey))->updatedEpochSec);  // ours, the newer
}

// App instances that loaded the ledger before the others saved, all saving at once into one
// local store and one cloud folder: every save lands in both stores.
// "p<process>_<save>", appended piece by piece: g++ 12 at -O3 misreads "p" + std::string&& as
// an overlapping copy.
std::string blueprintID(int process, int save)
{
    std::string id(1, 'p');
    id += std::to_string(process);
    id += '_';
    id += std::to_string(save);
    return id;
}

TEST_F(WorkspaceSyncTest, SavesFromSeveralProcessesAllLand)
{
    m_local.reset();
    m_cloud.reset();
    constexpr int kProcesses = 3;
    constexpr int kSaves = 12;
    int ready[2];
    int start[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(start[1]);
            ::close(ready[0]);
            KorvanaLocalDefaultsStore local(m_dir / "defaults.sqlite3");
            KorvanaCloudFolderStore cloud(m_dir / "cloud-kv");
            KorvanaCloudWorkspaceSync sync(kApp, local, cloud);
            char byte = 'r';
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(start[0], &byte, 1);  // returns once the parent closes its end
            for (int i = 0; i < kSaves; ++i)
                sync.saveBlueprint(blueprintID(p, i), room(100 + i));
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(ready[1]);
    ::close(start[0]);
    char byte;
    for (int p = 0; p < kProcesses; ++p)
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(start[1]);  // all of them go
    ::close(ready[0]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    openStores();
    for (const KorvanaKeyValueStore* store : {static_cast<const KorvanaKeyValueStore*>(m_local.get()),
                                              static_cast<const KorvanaKeyValueStore*>(m_cloud.get())}) {
        const std::optional<std::string> bytes = store->data(kKey);
        ASSERT_TRUE(bytes.has_value());
        const std::optional<Ledger> ledger = Ledger::fromJSON(*bytes);
        ASSERT_TRUE(ledger.has_value());
        EXPECT_EQ(ledger->savedBlueprintsByID.size(), std::size_t{kProcesses * kSaves});
        for (int p = 0; p < kProcesses; ++p) {
            for (int i = 0; i < kSaves; ++i) {
                const std::string id = blueprintID(p, i);
                EXPECT_EQ(savedScreen(*ledger, id), 100 + i) << id;
            }
        }
    }
    EXPECT_EQ(makeSync().currentLedger().savedBlueprintsByID.size(), std::size_t{kProcesses * kSaves});
}

// Loading meets the two stored copies; one that does not read counts as absent and is left as
// it is (nothing is written back at load).
TEST_F(WorkspaceSyncTest, LoadMergesReadableCopiesAndIgnoresBrokenOnes)
{
    const Ledger older{"com.korvana.sonvarapro", 1000, {{"x", "local-x"}, {"l", "only-local"}}, {{"s", 5}}, {}};
    const Ledger newer{"com.korvana.sonvarapro", 2000, {{"x", "cloud-x"}}, {{"s", 3}}, {{"p", "cloud"}}};
    const std::string corrupt = R"({"appID":"com.korvana.sonvarapro","updatedEpochSec":)";
    const struct {
        const char* name;
        std::optional<std::string> local, cloud;
        std::optional<Ledger> expected;  // nothing: a fresh, empty ledger
    } cases[] = {
        {"both readable", *older.toJSON(), *newer.toJSON(), Ledger::mergeCRDT(older, newer)},
        {"local newer", *newer.toJSON(), *older.toJSON(), Ledger::mergeCRDT(newer, older)},
        {"cloud corrupt", *older.toJSON(), corrupt, older},
        {"local corrupt", "\xff\xfe garbage", *newer.toJSON(), newer},
        {"only cloud", std::nullopt, *newer.toJSON(), newer},
        {"both corrupt", corrupt, "{}", std::nullopt},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_local->remove(kKey);
        m_cloud->remove(kKey);
        if (c.local) {
            ASSERT_TRUE(m_local->setData(kKey, *c.local));
        }
        if (c.cloud) {
            ASSERT_TRUE(m_cloud->setData(kKey, *c.cloud));
        }
        const double before = nowEpochSec();
        const Ledger loaded = makeSync().currentLedger();
        if (c.expected) {
            EXPECT_EQ(loaded, *c.expected);
        } else {
            EXPECT_EQ(loaded.appID, "com.korvana.sonvarapro");
            EXPECT_GE(loaded.updatedEpochSec, before);
            EXPECT_TRUE(loaded.savedBlueprintsByID.empty() && loaded.highScores.empty() && loaded.preferences.empty());
        }
        EXPECT_EQ(m_local->data(kKey), c.local);
        EXPECT_EQ(m_cloud->data(kKey), c.cloud);
    }
    EXPECT_EQ(Ledger::mergeCRDT(older, newer).savedBlueprintsByID.at("x"), "cloud-x");
}

// A process killed at any moment of a save loop leaves both stores readable, each holding a
// complete ledger with every save that had returned before the kill.
TEST_F(WorkspaceSyncTest, KillDuringSaveLoopLosesNothing)
{
    m_local.reset();
    m_cloud.reset();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            KorvanaLocalDefaultsStore local(m_dir / "defaults.sqlite3");
            KorvanaCloudFolderStore cloud(m_dir / "cloud-kv");
            for (int i = 1;; ++i) {
                KorvanaCloudWorkspaceSync sync(kApp, local, cloud);  // new each time, as the theater does
                sync.saveBlueprint("theater_latest", room(1000 * round + i));
                sync.recordHighScore("saves", 1000 * round + i);
                const std::string line = std::to_string(i) + "\n";
                if (::write(pipeFds[1], line.data(), line.size()) < 0)
                    ::_exit(1);
            }
        }
        ::close(pipeFds[1]);
        // Let it run a varying number of saves, then kill it wherever it happens to be.
        const int target = 5 + round * 7;
        int lastDone = 0;
        std::string pending;
        char buffer[256];
        while (lastDone < target) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            ASSERT_GT(n, 0) << "the saving child stopped early";
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                lastDone = std::stoi(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        while (true) {  // saves reported after our last read also returned before the kill
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                lastDone = std::stoi(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        ::close(pipeFds[0]);

        KorvanaLocalDefaultsStore local(m_dir / "defaults.sqlite3");
        KorvanaCloudFolderStore cloud(m_dir / "cloud-kv");
        EXPECT_FALSE(local.setAsidePath().has_value());
        for (const KorvanaKeyValueStore* store : {static_cast<const KorvanaKeyValueStore*>(&local),
                                                  static_cast<const KorvanaKeyValueStore*>(&cloud)}) {
            const std::optional<std::string> bytes = store->data(kKey);
            ASSERT_TRUE(bytes.has_value());
            const std::optional<Ledger> ledger = Ledger::fromJSON(*bytes);
            ASSERT_TRUE(ledger.has_value()) << *bytes;
            // The save in flight may or may not have landed; nothing before it may be missing.
            const std::optional<double> screen = savedScreen(*ledger, "theater_latest");
            ASSERT_TRUE(screen.has_value());
            EXPECT_GE(*screen, 1000 * round + lastDone);
            EXPECT_LE(*screen, 1000 * round + lastDone + 1);
            EXPECT_GE(ledger->highScores.at("saves"), 1000 * round + lastDone);
        }
        std::size_t keyFiles = 0;
        for (const auto& entry : fs::directory_iterator(m_dir / "cloud-kv"))
            keyFiles += KorvanaCloudFolderStore::keyForFileName(entry.path().filename().string()).has_value();
        EXPECT_EQ(keyFiles, 1u);
    }
}

}  // namespace
}  // namespace korvana
