// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cloud_folder_store.h"

#include "core/testing/folder_lock_holder.h"
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace korvana {
namespace {

namespace fs = std::filesystem;

class CloudFolderStoreTest : public ::testing::Test {
protected:
    fs::path folder() const { return m_dir / "cloud-kv"; }

    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder()))
            names.insert(entry.path().filename().string());
        return names;
    }

    testing::ScratchDirectory m_dir{"korvana-cloud"};
};

TEST(CloudFolderKeyNames, MapKeysToNamesThatStayInTheFolder)
{
    const struct {
        std::string key;
        std::optional<std::string> name;
    } cases[] = {
        {"com.korvana.workspace_crdt.com.korvana.sonvarapro", "com.korvana.workspace_crdt.com.korvana.sonvarapro"},
        {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {".", "%2E"},
        {"..", "%2E."},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"sp ace", "sp%20ace"},
        {"é", "%C3%A9"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"", std::nullopt},
        {std::string(255, 'k'), std::string(255, 'k')},
        {std::string(256, 'k'), std::nullopt},
        {std::string(86, '/'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KorvanaCloudFolderStore::fileNameForKey(c.key), c.name) << c.key;
        if (c.name) {
            EXPECT_EQ(KorvanaCloudFolderStore::keyForFileName(*c.name), c.key) << *c.name;
        }
    }
    // Names no key maps to: our temporary files, other spellings, broken escapes, stray files.
    for (const char* name : {".korvana-tmp-12-3", "%41", "%2e", "a%2", "a%", "a b", "", "x%ZZ"})
        EXPECT_EQ(KorvanaCloudFolderStore::keyForFileName(name), std::nullopt) << name;
}

TEST_F(CloudFolderStoreTest, KeepsOneFilePerKeyAndNothingElse)
{
    KorvanaCloudFolderStore store(folder());
    const std::string binary("\0\x80\xff", 3);
    for (const std::string key : {"com.korvana.a", "../escape", ".hidden", "with/slash"})
        ASSERT_TRUE(store.setData(key, key + binary)) << key;
    EXPECT_EQ(entries(), (std::set<std::string>{"com.korvana.a", "%2E.%2Fescape", "%2Ehidden", "with%2Fslash"}));
    EXPECT_EQ(std::set<std::string>{"cloud-kv"}, [&] {
        std::set<std::string> top;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            top.insert(entry.path().filename().string());
        return top;
    }());

    KorvanaCloudFolderStore other(folder());
    EXPECT_EQ(other.data("../escape"), "../escape" + binary);
    EXPECT_TRUE(store.setData("com.korvana.a", ""));
    EXPECT_EQ(other.data("com.korvana.a"), "");
    EXPECT_TRUE(store.remove("com.korvana.a"));
    EXPECT_TRUE(store.remove("com.korvana.a"));
    EXPECT_EQ(other.data("com.korvana.a"), std::nullopt);
    EXPECT_FALSE(store.setData("", "no name"));
    EXPECT_TRUE(store.synchronize());
}

// A new value is private to the user; a replaced one keeps the mode its file had, through
// setData and update alike.
TEST_F(CloudFolderStoreTest, ReplacedValuesKeepTheirFilesMode)
{
    KorvanaCloudFolderStore store(folder());
    ASSERT_TRUE(store.setData("fresh", "v"));
    struct stat st {};
    ASSERT_EQ(::stat((folder() / "fresh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0400)}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(store.setData("k", "first"));
        ASSERT_EQ(::chmod((folder() / "k").c_str(), mode), 0);
        ASSERT_TRUE(store.setData("k", "second"));
        ASSERT_EQ(::stat((folder() / "k").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        ASSERT_TRUE(store.update("k", [](const std::optional<std::string>&) { return std::string("third"); }));
        ASSERT_EQ(::stat((folder() / "k").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(store.data("k"), "third");
    }
}

TEST_F(CloudFolderStoreTest, RefusesAndIgnoresOversizeValues)
{
    KorvanaCloudFolderStore store(folder());
    const std::string limit(KorvanaCloudFolderStore::kMaxValueBytes, 'x');
    EXPECT_TRUE(store.setData("at limit", limit));
    EXPECT_EQ(store.data("at limit"), limit);
    EXPECT_FALSE(store.setData("over", limit + "y"));
    EXPECT_EQ(store.data("over"), std::nullopt);
    std::ofstream(folder() / "big") << limit << "y";
    EXPECT_EQ(store.data("big"), std::nullopt);
}

// Only a regular file holds a value; a FIFO must not block the reader until a writer comes.
TEST_F(CloudFolderStoreTest, AnythingButARegularFileReadsAsAbsent)
{
    KorvanaCloudFolderStore store(folder());
    ASSERT_TRUE(store.setData("plain", "value"));
    ASSERT_EQ(::mkfifo((folder() / "fifo").c_str(), 0600), 0);
    fs::create_symlink(folder() / "fifo", folder() / "link-to-fifo");
    fs::create_symlink(folder() / "plain", folder() / "link-to-plain");
    fs::create_symlink(folder() / "nowhere", folder() / "dangling");
    fs::create_directory(folder() / "dir");
    for (const char* key : {"fifo", "link-to-fifo", "link-to-plain", "dangling", "dir"}) {
        auto read = std::async(std::launch::async, [&store, key] { return store.data(key); });
        // A read that opened the FIFO blocks for good; the limit only turns that into a failure.
        if (read.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            // Release the blocked reader so the test can end.
            const int writer = ::open((folder() / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << key << ": reading blocked";
            read.wait();
            ::close(writer);
            continue;
        }
        EXPECT_EQ(read.get(), std::nullopt) << key;
    }
    EXPECT_EQ(store.data("plain"), "value");
    KorvanaCloudFolderStore reopened(folder());  // the start-up scan passes them by as well
    EXPECT_EQ(reopened.data("fifo"), std::nullopt);
}

TEST_F(CloudFolderStoreTest, RemovesOnlyStaleTemporaryFiles)
{
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string self = std::to_string(getpid());
    const fs::path staging = KorvanaCloudFolderStore(folder()).stagingFolder();
    const auto hoursAgo = [](int hours) { return fs::file_time_type::clock::now() - std::chrono::hours(hours); };
    const struct {
        fs::path file;
        int ageHours;
        bool kept;
    } cases[] = {
        {staging / (std::to_string(gone) + "-1.tmp"), 0, false},  // its writer was killed
        {staging / (self + "-1.tmp"), 0, true},                   // being written right now
        {staging / (self + "-2.tmp"), 2, false},                  // no write takes that long
        {staging / "notes.txt", 2, true},                         // not ours
        {folder() / ".korvana-tmp-1-1", 2, false},                // an earlier version's, old
        {folder() / ".korvana-tmp-2-1", 0, true},                 // an earlier version's, recent
    };
    for (const auto& c : cases) {
        std::ofstream(c.file) << "partial";
        fs::last_write_time(c.file, hoursAgo(c.ageHours));
    }
    KorvanaCloudFolderStore store(folder());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(c.file), c.kept) << c.file;
}

// A writer killed in the middle of a write leaves nothing a sync engine would copy: the folder
// holds only complete values, and the next start removes the killed writer's temporary file.
TEST_F(CloudFolderStoreTest, KilledWriterLeavesNothingInTheFolder)
{
    // The suite's data folder beside the cloud folder, so both are on one filesystem.
    const char* const savedDataHome = std::getenv("XDG_DATA_HOME");
    const std::string restoreDataHome = savedDataHome ? savedDataHome : "";
    ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    struct Restore {
        std::string value;
        ~Restore() { ::setenv("XDG_DATA_HOME", value.c_str(), 1); }
    } restore{restoreDataHome};
    ASSERT_EQ(KorvanaCloudFolderStore(folder()).stagingFolder(), m_dir / "data" / "korvana" / "cloud-kv-staging");
    const std::string value(KorvanaCloudFolderStore::kMaxValueBytes, 'v');
    for (int round = 0; round < 3; ++round) {
        const pid_t writer = fork();
        if (writer == 0) {
            KorvanaCloudFolderStore store(folder());
            for (;;)
                store.setData("k", value);
        }
        ASSERT_GT(writer, 0);
        // Killed after a few more complete writes each round, so it dies at varying points of
        // a write. The limit only ends a test whose writer never writes.
        const auto inodeOfValue = [&] {
            struct stat st {};
            return ::stat((folder() / "k").c_str(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        ino_t seen = 0;
        for (int replaced = 0; replaced <= round && std::chrono::steady_clock::now() < limit;) {
            if (const ino_t now = inodeOfValue(); now != 0 && now != seen) {
                seen = now;
                ++replaced;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(writer, SIGKILL);
        ASSERT_EQ(waitpid(writer, nullptr, 0), writer);

        EXPECT_EQ(entries(), std::set<std::string>{"k"}) << round;
        KorvanaCloudFolderStore reopened(folder());
        EXPECT_EQ(reopened.data("k"), value);
        EXPECT_TRUE(fs::is_empty(reopened.stagingFolder())) << round;
    }
}

KorvanaKeyValueStore::Change appending(std::string suffix)
{
    return [suffix](const std::optional<std::string>& stored) { return std::optional<std::string>(stored.value_or("") + suffix); };
}

// Another instance holds the folder's lock for a long time. Updates from the UI thread return
// without their turn, reads through the store see them at once, and they land in order once the
// lock is free, applied to what the other instance left. Plain writes of the same key queue up
// behind them; other keys are written at once. The waits' limits only end a test that hangs.
TEST_F(CloudFolderStoreTest, UpdatesThatFindTheFolderLockedLandOnceItIsFree)
{
    testing::qtApplication();  // this thread is the application's UI thread
    KorvanaCloudFolderStore store(folder());
    KorvanaCloudFolderStore other(folder());  // the other instance
    ASSERT_TRUE(store.setData("k", "base"));
    ASSERT_TRUE(store.setData("s", "base"));
    {
        testing::FolderLockHolder lock(folder());
        ASSERT_TRUE(lock.locked());
        EXPECT_FALSE(store.update("k", appending("+1")));
        EXPECT_FALSE(store.update("k", appending("+2")));
        EXPECT_FALSE(store.update("s", appending("+1")));
        EXPECT_FALSE(store.setData("s", "replaced"));
        EXPECT_FALSE(store.update("gone", appending("mine")));
        EXPECT_FALSE(store.remove("gone"));
        EXPECT_TRUE(store.setData("free", "written at once"));
        EXPECT_TRUE(store.hasPendingChanges());
        EXPECT_FALSE(store.synchronize());
        EXPECT_EQ(store.data("k"), "base+1+2");
        EXPECT_EQ(store.data("s"), "replaced");
        EXPECT_EQ(store.data("gone"), std::nullopt);
        EXPECT_EQ(other.data("k"), "base");
        EXPECT_EQ(other.data("free"), "written at once");
        // What the other instance writes in its turn.
        ASSERT_TRUE(other.setData("k", "theirs"));
        ASSERT_TRUE(other.setData("gone", "theirs"));
    }
    ASSERT_TRUE(store.waitForPendingChanges(std::chrono::minutes(2)));
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(other.data("k"), "theirs+1+2");
    EXPECT_EQ(other.data("s"), "replaced");
    EXPECT_EQ(other.data("gone"), std::nullopt);
    EXPECT_EQ(store.data("k"), "theirs+1+2");
    EXPECT_TRUE(store.update("k", appending("+3")));  // the turn comes at once again
    EXPECT_EQ(other.data("k"), "theirs+1+2+3");
}

// Updates from threads that are not the UI thread wait for the turn and so all land, in
// whatever order they take it; none is lost or applied twice.
TEST_F(CloudFolderStoreTest, UpdatesFromManyThreadsAllLand)
{
    KorvanaCloudFolderStore store(folder());
    KorvanaCloudFolderStore other(folder());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                (t % 2 ? other : store).update("counter", appending("x"));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(store.waitForPendingChanges(std::chrono::minutes(2)));
    ASSERT_TRUE(other.waitForPendingChanges(std::chrono::minutes(2)));
    EXPECT_EQ(store.data("counter"), std::string(40, 'x'));
}

// A store that goes while its changes wait for the lock: its background thread may be in the
// middle of a round or between two, and whichever lands them, none is lost and nothing of the
// store is used after it is gone.
TEST_F(CloudFolderStoreTest, StoreDestroyedWithWaitingChangesLandsThem)
{
    testing::qtApplication();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string key = "k" + std::to_string(round);
        auto store = std::make_unique<KorvanaCloudFolderStore>(folder());
        testing::FolderLockHolder lock(folder());
        ASSERT_TRUE(lock.locked());
        EXPECT_FALSE(store->update(key, appending("a")));
        EXPECT_FALSE(store->update(key, appending("b")));
        lock.release();
        store.reset();
        EXPECT_EQ(KorvanaCloudFolderStore(folder()).data(key), "ab");
    }
}

// Another device's data arrives through the sync engine; this object's own writes stay silent.
TEST_F(CloudFolderStoreTest, ReportsExternalChangesButNotItsOwn)
{
    testing::qtApplication();
    KorvanaCloudFolderStore store(folder());
    KorvanaCloudFolderStore syncEngine(folder());  // the same folder, written by someone else
    ASSERT_TRUE(store.setData("edited", "1"));
    ASSERT_TRUE(store.setData("removed", "1"));
    QSignalSpy spy(&store, &KorvanaCloudFolderStore::changedExternally);
    std::set<QString> reported;
    auto waitFor = [&](const QString& key) {
        return QTest::qWaitFor([&] {
            for (const QList<QVariant>& args : std::as_const(spy)) {
                for (const QString& k : args.at(0).toStringList())
                    reported.insert(k);
            }
            spy.clear();
            return reported.count(key) > 0;
        }, 30000);
    };

    ASSERT_TRUE(store.setData("mine", "written here"));
    ASSERT_TRUE(syncEngine.setData("theirs", "arrived"));
    ASSERT_TRUE(waitFor("theirs"));

    {  // an edit in place, as a plain editor would do it
        const int fd = ::open((folder() / "edited").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "22", 2), 2);
        ::close(fd);
    }
    ASSERT_TRUE(waitFor("edited"));
    ASSERT_TRUE(syncEngine.remove("removed"));
    ASSERT_TRUE(waitFor("removed"));
    ASSERT_TRUE(store.setData("mine", "written here again"));
    ASSERT_TRUE(syncEngine.setData("theirs", "arrived again"));
    reported.erase("theirs");
    ASSERT_TRUE(waitFor("theirs"));

    EXPECT_EQ(reported.count("mine"), 0u);
    EXPECT_EQ(store.data("edited"), "22");
}

}  // namespace
}  // namespace korvana
