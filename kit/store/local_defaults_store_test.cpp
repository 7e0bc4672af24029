// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/local_defaults_store.h"
#include "store/store_settings.h"
#include "suite/korvana_app_id.h"
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvana {
namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch directory. The store's file sits one folder down, in "sub", so
// the constructor has to create that folder, and some tests block it, lock it or make it
// read-only.
class LocalDefaultsStoreTest : public ::testing::Test {
protected:
    fs::path file() const { return m_dir / "sub" / "defaults.sqlite3"; }

    testing::ScratchDirectory m_dir{"korvana-defaults"};
};

// Reads the whole file in binary mode, so a damaged file and its set-aside copy can be compared
// byte for byte.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Values of any bytes, and keys of any text (including SQL-like, non-ASCII and empty keys), must
// come back unchanged from a second object opened on the same file.
TEST_F(LocalDefaultsStoreTest, KeepsBytesAcrossReopenForAnyKeyText)
{
    // Built with an explicit length of 6 so the zero bytes stay in the value; built from the
    // literal alone, the string would stop at its first zero.
    const std::string binary("\0\xff\x01zz\0", 6);
    const struct {
        std::string key;
        std::string value;
    } cases[] = {
        {"com.korvana.workspace_crdt.com.korvana.sonvarapro", R"({"appID":"x"})"},
        {"bytes", binary},
        {"empty value", ""},
        {"'); DROP TABLE korvana_defaults; --", "quoted key"},
        {"ключ · 鍵", "unicode key"},
        {"", "empty key"},
    };
    {
        // This store lives only inside the braces, so it is closed before the reopen and the
        // reopen sees only what reached the file.
        KorvanaLocalDefaultsStore store(file());
        ASSERT_TRUE(store.isPersistent());
        for (const auto& c : cases)
            ASSERT_TRUE(store.setData(c.key, c.value)) << c.key;
    }
    KorvanaLocalDefaultsStore reopened(file());
    for (const auto& c : cases)
        EXPECT_EQ(reopened.data(c.key), c.value) << c.key;
    // An absent key reads as nullopt, which is distinct from the stored empty value.
    EXPECT_EQ(reopened.data("missing"), std::nullopt);

    EXPECT_TRUE(reopened.setData("bytes", "replaced"));
    EXPECT_EQ(reopened.data("bytes"), "replaced");
    // Removing "bytes" a second time still returns true: removing a key that is not there counts
    // as done.
    EXPECT_TRUE(reopened.remove("bytes"));
    EXPECT_TRUE(reopened.remove("bytes"));
    EXPECT_EQ(reopened.data("bytes"), std::nullopt);
    // Every change so far was written, so nothing is held back and synchronize reports true.
    EXPECT_TRUE(reopened.synchronize());
}

// A bounded read measures a value before reading it: past the bound only its size comes back.
// Moving a value renames its key inside the file, replacing what the new key held.
TEST_F(LocalDefaultsStoreTest, BoundedReadsMeasureFirstAndMovesKeepTheBytes)
{
    using Found = KorvanaKeyValueStore::BoundedData::Found;
    KorvanaLocalDefaultsStore store(file());
    constexpr std::uint64_t kBound = 1024;
    struct Case {
        std::string value;
        Found found;
    };
    // The cases straddle the bound. At 0 and 1024 bytes the value comes back whole, so the bound
    // is inclusive. At 1025 bytes and 4u << 20 (4,194,304 bytes) only the size comes back.
    const Case cases[] = {
        {"", Found::bytes},
        {std::string(kBound, 'a'), Found::bytes},
        {std::string(kBound + 1, 'b'), Found::tooLarge},
        {std::string(4u << 20, 'c'), Found::tooLarge},
    };
    // Every case writes the same key "k", each write replacing the last, so after the loop "k"
    // holds the 4 MiB value used by the move below.
    for (const Case& c : cases) {
        ASSERT_TRUE(store.setData("k", c.value));
        const auto read = store.dataAtMost("k", kBound);
        EXPECT_EQ(read.found, c.found) << c.value.size();
        EXPECT_EQ(read.size, c.value.size());
        // Past the bound, bytes stays empty even though size reports the full length.
        EXPECT_EQ(read.bytes, c.found == Found::bytes ? c.value : std::string()) << c.value.size();
    }
    // A missing key gives Found::nothing, unlike an empty value, which gives Found::bytes with
    // size 0.
    EXPECT_EQ(store.dataAtMost("absent", kBound).found, Found::nothing);

    // The last value (4 MiB) moves whole onto a key that held something else.
    ASSERT_TRUE(store.setData("aside", "older"));
    // Moving onto "aside" replaces its earlier "older" value.
    EXPECT_TRUE(store.moveData("k", "aside"));
    EXPECT_EQ(store.data("k"), std::nullopt);
    EXPECT_EQ(store.data("aside"), std::string(4u << 20, 'c'));
    // Moving a key that does not exist returns false and creates nothing under the target.
    EXPECT_FALSE(store.moveData("k", "elsewhere")) << "nothing to move";
    EXPECT_EQ(store.data("elsewhere"), std::nullopt);
    // This is opened while store is still alive. The size is read through dataAtMost, so the check
    // proves the moved value is on disk without reading its 4 MiB.
    KorvanaLocalDefaultsStore reopened(file());
    EXPECT_EQ(reopened.dataAtMost("aside", kBound).size, 4u << 20) << "on disk";
}

// Two objects on one file in one process. Each read sees the other's committed write, so neither
// answers from an old copy.
TEST_F(LocalDefaultsStoreTest, TwoInstancesOnOneFileSeeEachOthersWrites)
{
    KorvanaLocalDefaultsStore first(file());
    KorvanaLocalDefaultsStore second(file());
    ASSERT_TRUE(first.setData("k", "from first"));
    EXPECT_EQ(second.data("k"), "from first");
    ASSERT_TRUE(second.setData("k", "from second"));
    EXPECT_EQ(first.data("k"), "from second");
}

// A damaged file is moved aside with its bytes intact and a fresh, working file takes its place.
TEST_F(LocalDefaultsStoreTest, DamagedFileIsSetAsideAndReplaced)
{
    const struct {
        const char* name;
        bool scribbleOverValidFile;
    } cases[] = {{"not a database at all", false}, {"pages overwritten", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied folder, so no file set aside or created by the previous
        // case is counted.
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        if (c.scribbleOverValidFile) {
            {
                KorvanaLocalDefaultsStore store(file());
                // 400 values of 300 bytes make about 120,000 bytes, so the file is far longer than
                // the range overwritten below.
                for (int i = 0; i < 400; ++i)
                    ASSERT_TRUE(store.setData("key" + std::to_string(i), std::string(300, 'v')));
            }
            // Opened for both reading and writing, so bytes are overwritten in place; an
            // output-only stream would truncate the file first.
            std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
            // The start of the file is left alone, so it still looks like a database; only the
            // pages after it are overwritten.
            f.seekp(4096 + 100);
            const std::string noise(8000, '\x5a');
            f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        } else {
            std::ofstream(file(), std::ios::binary) << "These are the user's bytes, not SQLite's.\n"
                                                    << std::string(5000, '#');
        }
        // Snapshot taken before the store opens the file, to compare against the copy it sets
        // aside.
        const std::string damaged = readFile(file());

        KorvanaLocalDefaultsStore store(file());
        // After recovery the fresh file is open for writing, so the store counts as persistent.
        EXPECT_TRUE(store.isPersistent());
        ASSERT_TRUE(store.setAsidePath().has_value());
        EXPECT_EQ(readFile(*store.setAsidePath()), damaged);
        EXPECT_NE(store.setAsidePath()->filename().string().find("defaults.sqlite3.damaged-"), std::string::npos);
        // "key1" lived only in the damaged file, so the fresh file does not have it.
        EXPECT_EQ(store.data("key1"), std::nullopt);
        EXPECT_TRUE(store.setData("fresh", "works"));

        // A second open finds a healthy file. setAsidePath reports only what this object set
        // aside.
        KorvanaLocalDefaultsStore again(file());
        EXPECT_FALSE(again.setAsidePath().has_value());
        EXPECT_EQ(again.data("fresh"), "works");
    }
}

// Collects what the store tells the user.
struct Notices {
    explicit Notices(KorvanaLocalDefaultsStore& store)
    {
        // The handler may run on the store's worker thread, so appends go through the mutex.
        store.setCannotSaveHandler([this](const std::string& text) {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        });
    }
    // Returns a copy taken under the lock, so the test never reads texts while another thread
    // appends.
    std::vector<std::string> seen()
    {
        std::lock_guard lock(mutex);
        return texts;
    }
    std::mutex mutex;
    std::vector<std::string> texts;
};

// Polls every 20 ms until done returns true. Returns false once limit has passed; with 120 seconds
// that is at most about 6,000 polls.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A change the file cannot take is not reported as saved; it stays readable for this run, the
// user hears about it once, and it reaches the file with the first later write that can.
TEST_F(LocalDefaultsStoreTest, UnsavedChangesSayFalseAndLandOnALaterWrite)
{
    // A plain file named "sub" takes the place of the folder the store must create, so the store
    // cannot open the file for writing.
    std::ofstream(m_dir / "sub") << "a file where the folder should be";
    KorvanaLocalDefaultsStore store(file());
    Notices notices(store);
    EXPECT_FALSE(store.isPersistent());
    EXPECT_FALSE(store.setData("k", "v"));
    // "gone" is set and then removed. Both changes are held back, and the read below must show the
    // removal applied after the set.
    EXPECT_FALSE(store.setData("gone", "x"));
    EXPECT_FALSE(store.remove("gone"));
    // Held-back changes are read in their order: "k" shows its value and "gone" shows nothing.
    EXPECT_EQ(store.data("k"), "v");
    EXPECT_EQ(store.data("gone"), std::nullopt);
    // synchronize reports false while changes are still waiting to land.
    EXPECT_FALSE(store.synchronize());
    // Three failed changes and a failed synchronize still give exactly one notice.
    ASSERT_EQ(notices.seen().size(), 1u);
    // rfind(text, 0) == 0 checks that the notice begins with this text; whatever follows it is not
    // checked.
    EXPECT_EQ(notices.seen()[0].rfind("Settings cannot be saved: " + file().string() + " cannot be written.", 0), 0u)
        << notices.seen()[0];
    EXPECT_EQ(store.cannotSaveNotice(), notices.seen()[0]);
    // The store left the obstacle where it was instead of deleting it.
    EXPECT_TRUE(fs::is_regular_file(m_dir / "sub"));

    fs::remove(m_dir / "sub");
    // Once the obstacle is gone, this write succeeds and also carries the held-back changes, as
    // the reopen below shows.
    EXPECT_TRUE(store.setData("k2", "w"));
    EXPECT_TRUE(store.isPersistent());
    KorvanaLocalDefaultsStore reopened(file());
    EXPECT_EQ(reopened.data("k"), "v");
    EXPECT_EQ(reopened.data("k2"), "w");
    // "gone" was removed before anything reached the file, so it never appears on disk.
    EXPECT_EQ(reopened.data("gone"), std::nullopt);
    // Recovery does not produce a second notice.
    EXPECT_EQ(notices.seen().size(), 1u);
}

// In a folder nobody may write to, what is on disk stays readable and a change is not
// claimed as saved.
TEST_F(LocalDefaultsStoreTest, ReadOnlyFolderStillReadsWhatIsOnDisk)
{
    // The superuser ignores permission bits, so the folder would stay writable and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the folder's permissions change.
    ASSERT_TRUE(KorvanaLocalDefaultsStore(file()).setData("stored", "on disk"));
    // Read and execute only: files in the folder can be opened, but no new file can be created
    // there.
    fs::permissions(file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Restores write permission in its destructor, even when an ASSERT leaves the test early, so
    // the scratch directory can still be removed.
    struct Writable {
        fs::path folder;
        ~Writable() { fs::permissions(folder, fs::perms::owner_all); }
    } restore{file().parent_path()};

    KorvanaLocalDefaultsStore store(file());
    Notices notices(store);
    EXPECT_EQ(store.data("stored"), "on disk");
    EXPECT_FALSE(store.setData("new", "x"));
    // The change that could not be written is still readable from this object.
    EXPECT_EQ(store.data("new"), "x");
    EXPECT_EQ(store.data("stored"), "on disk");
    ASSERT_EQ(notices.seen().size(), 1u);
    EXPECT_NE(notices.seen()[0].find(" cannot be written."), std::string::npos) << notices.seen()[0];

    fs::permissions(file().parent_path(), fs::perms::owner_all);
    // With the folder writable again, this write lands and brings "new" with it.
    EXPECT_TRUE(store.setData("later", "y"));
    KorvanaLocalDefaultsStore reopened(file());
    for (const auto& [key, value] : {std::pair{"stored", "on disk"}, {"new", "x"}, {"later", "y"}})
        EXPECT_EQ(reopened.data(key), value) << key;
}

// Another process holding the file's lock until release() (or the end of the object).
class LockHolder {
public:
    // Forks a child that opens its own connection and runs sql, then keeps whatever lock that
    // took. One pipe reports 'y' or 'n' to the parent; closing the other tells the child to
    // finish.
    LockHolder(const fs::path& file, const char* sql)
    {
        int toChild[2];
        int fromChild[2];
        // If a pipe cannot be made, no child exists and locked() stays false, so the caller's
        // ASSERT fails.
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            sqlite3* db = nullptr;
            // Reported as locked only when both the open and every statement in sql succeeded.
            const bool locked = sqlite3_open(file.c_str(), &db) == SQLITE_OK
                && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
            char answer = locked ? 'y' : 'n';
            (void)!::write(fromChild[1], &answer, 1);
            (void)!::read(toChild[0], &answer, 1);  // returns when the parent closes its end
            // Ends the transaction sql began; closing the connection then releases the lock.
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            // _exit leaves at once, without running the exit handlers of the child's copy of the
            // test process.
            _exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        m_release = toChild[1];
        char answer = 'n';
        // Blocks until the child answers, so when the constructor returns the lock is already
        // held, or known not to be.
        m_locked = ::read(fromChild[0], &answer, 1) == 1 && answer == 'y';
        ::close(fromChild[0]);
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    // Closing the pipe wakes the child, and waitpid returns only after it has exited, so the lock
    // is gone on return. Setting m_pid to -1 makes later calls do nothing.
    void release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

// The sleeps SQLite is asked for on one thread, through a VFS that passes everything on to the
// default one: how long a call was willing to wait for a lock, told without timing it. It must
// be made before the connections it is to see are opened.
class SqliteSleepCounter {
public:
    // Copies the default VFS, renames the copy and swaps in countedSleep. Registering with 1 makes
    // the copy the default for connections opened afterwards.
    SqliteSleepCounter()
    {
        // Static because countedSleep receives only the copy, yet must pass each sleep on to the
        // original.
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.zName = "korvana-sleep-counter";
        m_vfs.xSleep = &countedSleep;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~SqliteSleepCounter() { sqlite3_vfs_unregister(&m_vfs); }
    SqliteSleepCounter(const SqliteSleepCounter&) = delete;
    SqliteSleepCounter& operator=(const SqliteSleepCounter&) = delete;

    // Counts the calling thread's sleeps from zero on.
    void restart()
    {
        // Resets the total and picks the thread whose sleeps count; sleeps on the store's worker
        // thread pass through uncounted.
        s_microseconds = 0;
        s_thread = std::this_thread::get_id();
    }
    // Microseconds truncate to whole milliseconds: 1,999 µs reads as 1 ms.
    std::chrono::milliseconds askedFor() const { return std::chrono::milliseconds(s_microseconds / 1000); }

private:
    static int countedSleep(sqlite3_vfs*, int microseconds)
    {
        if (std::this_thread::get_id() == s_thread.load())
            s_microseconds += microseconds;
        // Every sleep is still passed on, so real waiting is unchanged; it is only counted.
        return s_base->xSleep(s_base, microseconds);
    }

    static inline sqlite3_vfs* s_base = nullptr;
    static inline std::atomic<std::thread::id> s_thread{};
    static inline std::atomic<long long> s_microseconds{0};
    sqlite3_vfs m_vfs{};
};

// Another instance holds the lock. The UI thread never waits long for it: a write returns
// false at once, what is on disk stays readable where SQLite allows it, and the change lands
// when the lock goes. A lock held past the longest wait is reported once.
TEST_F(LocalDefaultsStoreTest, LockedFileNeitherFreezesTheUiNorLosesChanges)
{
    testing::qtApplication();  // this thread is the application's UI thread
    SqliteSleepCounter sleeps;
    // In the first case another connection holds a write transaction after the store opened, and
    // reads still see the disk. In the second an exclusive lock predates the store, so disk reads
    // return nothing and the lock outlasts the longest wait.
    const struct {
        const char* name;
        const char* lockSql;
        bool openedBeforeTheLock;
        bool readsDisk;
        bool holdPastTheLongestWait;
    } cases[] = {
        {"a write in progress", "BEGIN IMMEDIATE; UPDATE korvana_defaults SET value = value", true, true, false},
        {"locked for good from before the start",
         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE korvana_defaults SET value = value", false, false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file().parent_path());
        // A short-lived store creates the file and its table, so the lock SQL's UPDATE has a table
        // to run against.
        KorvanaLocalDefaultsStore(file()).setData("stored", "on disk");
        // Optional so the store can be created before or after the lock, depending on the case,
        // and destroyed at a chosen point.
        std::optional<KorvanaLocalDefaultsStore> store;
        if (c.openedBeforeTheLock)
            store.emplace(file());
        LockHolder other(file(), c.lockSql);
        ASSERT_TRUE(other.locked());
        if (!store)
            store.emplace(file());
        Notices notices(*store);

        // Counting starts after the store is open, so only the writes and reads below count.
        sleeps.restart();
        EXPECT_FALSE(store->setData("mine", "first"));
        EXPECT_FALSE(store->setData("mine", "second"));
        EXPECT_EQ(store->data("stored"), c.readsDisk ? std::optional<std::string>("on disk") : std::nullopt);
        // Both writes were held back; the later one is what reads return.
        EXPECT_EQ(store->data("mine"), "second");
        // A worker would wait up to ten seconds for the lock; the UI thread a moment, once.
        EXPECT_LE(sleeps.askedFor(), std::chrono::milliseconds(500)) << "the UI thread waited for the lock";

        if (c.holdPastTheLongestWait) {
            // The lock is held until the notice arrives, which shows a lock held that long is
            // reported.
            EXPECT_TRUE(waitUntil([&] { return !notices.seen().empty(); }, std::chrono::seconds(120)));
            EXPECT_EQ(store->cannotSaveNotice(),
                      "Settings cannot be saved: " + file().string()
                          + " is locked by another program. Changes are kept until you quit.");
        }
        other.release();
        // After release, the worker's retry lands the held-back changes.
        EXPECT_TRUE(waitUntil([&] { return store->isPersistent(); }, std::chrono::seconds(120)));
        // A lock released in time produces no notice.
        EXPECT_EQ(notices.seen().size(), c.holdPastTheLongestWait ? 1u : 0u);
        // The store is destroyed before the file is reopened for checking.
        store.reset();
        KorvanaLocalDefaultsStore reopened(file());
        EXPECT_EQ(reopened.data("mine"), "second");
        EXPECT_EQ(reopened.data("stored"), "on disk");
    }
}

TEST_F(LocalDefaultsStoreTest, SettingsFallBackToDefaultsUnlessOverridden)
{
    KorvanaLocalDefaultsStore store(file());
    // Each setting must map back from its raw value, have a non-empty default, and read as that
    // default while unset.
    for (KorvanaSetting setting : kAllKorvanaSettings) {
        SCOPED_TRACE(std::string(rawValue(setting)));
        EXPECT_EQ(settingFromRawValue(rawValue(setting)), setting);
        EXPECT_FALSE(settingDefault(setting).empty());
        EXPECT_EQ(settingValue(setting, store), settingDefault(setting));

        // The folder setting gets an absolute path; the others get a host with a port.
        const std::string custom = setting == KorvanaSetting::cloudFolder ? "/custom/value" : "custom.example:8443";
        ASSERT_TRUE(setSettingValue(setting, custom, store));
        EXPECT_EQ(settingValue(setting, store), custom);
        // Written raw, bypassing setSettingValue, so only the read side decides; a value spanning
        // two lines reads as the default.
        ASSERT_TRUE(store.setData(settingKey(setting), "two\nlines"));
        EXPECT_EQ(settingValue(setting, store), settingDefault(setting));
        // 4,097 bytes ("/" plus 4,096 'a') also reads as the default.
        ASSERT_TRUE(store.setData(settingKey(setting), "/" + std::string(4096, 'a')));  // past any path
        EXPECT_EQ(settingValue(setting, store), settingDefault(setting));
        // Setting an empty value removes the key instead of storing an empty string.
        ASSERT_TRUE(setSettingValue(setting, "", store));
        EXPECT_EQ(store.data(settingKey(setting)), std::nullopt);
    }
    // Host settings go into URLs between the scheme and a fixed path: anything but a plain host
    // name falls back to the default.
    for (const char* hostile : {"evil.example/x?", "user@evil.example", "evil.example#", "evil example",
                                "https://evil.example", "evil.example:80:80", ""}) {
        ASSERT_TRUE(store.setData(settingKey(KorvanaSetting::webHubHost), hostile));
        EXPECT_EQ(settingValue(KorvanaSetting::webHubHost, store), settingDefault(KorvanaSetting::webHubHost))
            << hostile;
    }
    // A raw value in another spelling maps to no setting.
    EXPECT_EQ(settingFromRawValue("WebHubHost"), std::nullopt);
    EXPECT_EQ(settingKey(KorvanaSetting::cloudFolder), "com.korvana.settings.cloud_folder");
    EXPECT_EQ(settingKey(KorvanaSetting::appStoreHost), "com.korvana.settings.app_store_host");
    EXPECT_EQ(settingDefault(KorvanaSetting::appStoreHost), kDefaultAppStoreHost);
}

TEST_F(LocalDefaultsStoreTest, CloudFolderSettingIsAlwaysAnAbsoluteFolder)
{
    KorvanaLocalDefaultsStore store(file());
    // With HOME unset, the base is an empty path and the "~/" case expects the relative path
    // "Sync/korvana".
    const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const struct {
        std::string stored;
        fs::path expected;
    } cases[] = {
        {"", KorvanaLocalDefaultsStore::defaultPath().parent_path() / "cloud-kv"},
        {"/srv/sync/korvana", "/srv/sync/korvana"},
        {"relative/folder", KorvanaLocalDefaultsStore::defaultPath().parent_path() / "cloud-kv"},
        {"~/Sync/korvana", home / "Sync/korvana"},
    };
    // An empty or relative value falls back to "cloud-kv" beside the default defaults file; a
    // leading "~/" expands against HOME.
    for (const auto& c : cases) {
        ASSERT_TRUE(setSettingValue(KorvanaSetting::cloudFolder, c.stored, store));
        EXPECT_EQ(cloudFolderFromSetting(store), c.expected) << c.stored;
    }
}

}  // namespace
}  // namespace korvana
