// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/local_defaults_store.h"

#include <QCoreApplication>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace korvana {

namespace {

// The UI thread waits this long for a lock another connection holds, and only until it once
// found the file locked; a change that does not get the lock goes to the background thread,
// which waits as long as any write may take.
constexpr int kUiBusyWaitMs = 150;
constexpr int kBusyWaitMs = 10000;
constexpr int kBusyPollMs = 20;
constexpr auto kFirstRetryDelay = std::chrono::milliseconds(250);
constexpr auto kLongestRetryDelay = std::chrono::milliseconds(5000);

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isLockContention(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Owns one prepared statement.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    int prepareResult() const { return m_rc; }
    sqlite3_stmt* get() const { return m_stmt; }
    int bindText(int index, std::string_view text)
    {
        // An empty view may carry a null pointer, which SQLite would bind as NULL.
        return sqlite3_bind_text64(m_stmt, index, text.empty() ? "" : text.data(), text.size(),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int bindBlob(int index, std::string_view bytes)
    {
        if (bytes.empty())
            return sqlite3_bind_zeroblob(m_stmt, index, 0);
        return sqlite3_bind_blob64(m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Sets the connection up and proves the file is a readable database. Returns an SQLite code.
int configure(sqlite3* db)
{
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                            "CREATE TABLE IF NOT EXISTS korvana_defaults ("
                            "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"}) {
        if (int rc = exec(db, sql); rc != SQLITE_OK)
            return rc;
    }
    Statement check(db, "PRAGMA quick_check(1)");
    if (check.prepareResult() != SQLITE_OK)
        return check.prepareResult();
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW)
        return rc;
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    return verdict && std::string_view(verdict) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
}

// Reads the bytes under key into value (nothing when absent). Returns an SQLite code.
int readValue(sqlite3* db, std::string_view key, std::optional<std::string>& value)
{
    Statement select(db, "SELECT value FROM korvana_defaults WHERE key = ?1");
    int rc = select.prepareResult();
    if (rc == SQLITE_OK)
        rc = select.bindText(1, key);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(select.get());
    if (rc == SQLITE_ROW) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
        const int size = sqlite3_column_bytes(select.get(), 0);
        value = bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
        return SQLITE_OK;
    }
    value.reset();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads the stored length of the value under key and, only when it is within maxBytes, the
// value itself: SQLite answers length() of a BLOB from the record's header without loading the
// value. Returns an SQLite code.
int readBoundedValue(sqlite3* db, std::string_view key, std::uint64_t maxBytes, KorvanaKeyValueStore::BoundedData& out)
{
    using Found = KorvanaKeyValueStore::BoundedData::Found;
    Statement select(db, "SELECT length(value), CASE WHEN length(value) <= ?2 THEN value END "
                         "FROM korvana_defaults WHERE key = ?1");
    int rc = select.prepareResult();
    if (rc == SQLITE_OK)
        rc = select.bindText(1, key);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(select.get(), 2, static_cast<sqlite3_int64>(std::min<std::uint64_t>(maxBytes, INT64_MAX)));
    if (rc == SQLITE_OK)
        rc = sqlite3_step(select.get());
    out = {};
    if (rc == SQLITE_DONE)
        return SQLITE_OK;
    if (rc != SQLITE_ROW)
        return rc;
    out.size = static_cast<std::uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(select.get(), 0)));
    if (sqlite3_column_type(select.get(), 1) == SQLITE_NULL) {
        out.found = Found::tooLarge;
        return SQLITE_OK;
    }
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 1));
    const int size = sqlite3_column_bytes(select.get(), 1);
    // A value stored as text has its length in characters, not bytes: measured again here.
    out.size = static_cast<std::uint64_t>(size);
    if (out.size > maxBytes) {
        out.found = Found::tooLarge;
        return SQLITE_OK;
    }
    out.found = Found::bytes;
    out.bytes = bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
    return SQLITE_OK;
}

// Stores value under key, or removes key for nothing. Returns an SQLite code.
int writeValue(sqlite3* db, std::string_view key, const std::optional<std::string>& value)
{
    Statement write(db, value ? "INSERT INTO korvana_defaults (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT (key) DO UPDATE SET value = excluded.value"
                              : "DELETE FROM korvana_defaults WHERE key = ?1");
    int rc = write.prepareResult();
    if (rc == SQLITE_OK)
        rc = write.bindText(1, key);
    if (rc == SQLITE_OK && value)
        rc = write.bindBlob(2, *value);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(write.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Takes the file's write lock at once, so reading and writing inside happen as one step for
// every other connection and process.
int beginWrite(sqlite3* db)
{
    return exec(db, "BEGIN IMMEDIATE");
}

// Applies each change to the value it finds, in order, and commits; rolls back on failure.
template <typename Changes>
int applyAndCommit(sqlite3* db, const Changes& changes)
{
    int rc = SQLITE_OK;
    for (const auto& pending : changes) {
        std::optional<std::string> stored;
        rc = readValue(db, pending.key, stored);
        if (rc == SQLITE_OK)
            rc = writeValue(db, pending.key, pending.change(stored));
        if (rc != SQLITE_OK)
            break;
    }
    if (rc == SQLITE_OK)
        rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK)
        exec(db, "ROLLBACK");
    return rc;
}

// A read-only URI for path; immutable reads without taking locks or making the journal files.
std::string readOnlyUri(const std::filesystem::path& path, bool immutable)
{
    std::string uri = "file:";
    for (const char c : path.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri + (immutable ? "?immutable=1" : "?mode=ro");
}

std::string cannotSaveText(int rc, const std::filesystem::path& path)
{
    const int primary = rc & 0xff;
    std::string reason;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        reason = path.string() + " is locked by another program";
    else if (primary == SQLITE_FULL)
        reason = "the disk is full";
    else if (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM
             || primary == SQLITE_AUTH || primary == SQLITE_IOERR)
        reason = path.string() + " cannot be written";
    else
        reason = sqlite3_errstr(rc);
    return "Settings cannot be saved: " + reason + ". Changes are kept until you quit.";
}

// The background connection's busy handler: waits as long as a write may take, but gives up at
// once when the store is closing.
int backgroundBusyHandler(void* stopping, int count)
{
    if (static_cast<const std::atomic<bool>*>(stopping)->load() || count * kBusyPollMs >= kBusyWaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyPollMs));
    return 1;
}

std::string utcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &tm);
    return text;
}

}  // namespace

KorvanaLocalDefaultsStore::KorvanaLocalDefaultsStore(std::filesystem::path path)
    : m_path(std::move(path))
{
    std::lock_guard lock(m_mutex);
    open();
}

KorvanaLocalDefaultsStore::~KorvanaLocalDefaultsStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard lock(m_mutex);
    close();
}

KorvanaLocalDefaultsStore& KorvanaLocalDefaultsStore::shared()
{
    static KorvanaLocalDefaultsStore store(defaultPath());
    return store;
}

std::filesystem::path KorvanaLocalDefaultsStore::defaultPath()
{
    return korvanaDataDirectory() / "defaults.sqlite3";
}

bool KorvanaLocalDefaultsStore::isPersistent() const
{
    std::lock_guard lock(m_mutex);
    return m_openResult == SQLITE_OK && m_pending.empty();
}

std::optional<std::filesystem::path> KorvanaLocalDefaultsStore::setAsidePath() const
{
    std::lock_guard lock(m_mutex);
    return m_setAside;
}

std::string KorvanaLocalDefaultsStore::cannotSaveNotice() const
{
    std::lock_guard lock(m_mutex);
    return m_notice;
}

void KorvanaLocalDefaultsStore::setCannotSaveHandler(std::function<void(const std::string&)> handler)
{
    const std::string notice = cannotSaveNotice();
    std::lock_guard lock(m_noticeMutex);
    m_noticeHandler = std::move(handler);
    if (m_noticeHandler && !notice.empty())
        m_noticeHandler(notice);
}

int KorvanaLocalDefaultsStore::busyWaitMs() const
{
    if (!onUiThread())
        return kBusyWaitMs;
    return m_lockContended ? 0 : kUiBusyWaitMs;
}

void KorvanaLocalDefaultsStore::open() const
{
    std::error_code ec;
    std::filesystem::create_directories(m_path.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, busyWaitMs());
            rc = configure(m_db);
        }
        m_openResult = rc;
        if (rc == SQLITE_OK) {
            m_writable = true;
            return;
        }
        if (isLockContention(rc) && onUiThread())
            m_lockContended = true;
        close();
        if (!isDamage(rc))
            break;
        setAsideDamagedFile();
    }
    m_writable = false;
    openForReading();
}

void KorvanaLocalDefaultsStore::openForReading() const
{
    // What is on disk stays readable when it cannot be written (a lock held elsewhere, a
    // read-only folder). In a folder nobody may write to, SQLite cannot make the files a shared
    // read needs; there, and only there, nothing can change the file under us, so it is read
    // without locking.
    for (bool immutable : {false, true}) {
        if (immutable && ::access(m_path.parent_path().c_str(), W_OK) == 0)
            break;
        if (sqlite3_open_v2(readOnlyUri(m_path, immutable).c_str(), &m_db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
            == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, busyWaitMs());
            std::optional<std::string> probe;
            const int rc = readValue(m_db, "", probe);
            if (rc == SQLITE_OK || isLockContention(rc))
                return;
        }
        close();
    }
}

void KorvanaLocalDefaultsStore::close() const
{
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void KorvanaLocalDefaultsStore::setAsideDamagedFile() const
{
    namespace fs = std::filesystem;
    const std::string base = m_path.string() + ".damaged-" + utcStamp();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(m_path, aside, ec);
    if (ec)
        return;
    m_setAside = aside;
    // The journal belongs to the damaged file; it goes along so nothing of it is lost and the
    // fresh file does not replay it.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(m_path.string() + suffix, ignored))
            fs::rename(m_path.string() + suffix, aside.string() + suffix, ignored);
    }
}

bool KorvanaLocalDefaultsStore::recoverFrom(int rc) const
{
    if (!isDamage(rc) || !m_writable)
        return false;
    close();
    setAsideDamagedFile();
    open();
    return m_db != nullptr;
}

std::optional<std::string> KorvanaLocalDefaultsStore::data(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    if (!m_db)
        open();
    std::optional<std::string> value;
    for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
        sqlite3_busy_timeout(m_db, busyWaitMs());
        const int rc = readValue(m_db, key, value);
        if (rc == SQLITE_OK)
            break;
        value.reset();
        if (isLockContention(rc) && onUiThread())
            m_lockContended = true;
        if (attempt > 0 || !recoverFrom(rc))
            break;
    }
    // Changes still waiting for the file are this run's truth.
    for (const PendingChange& pending : m_pending) {
        if (pending.key == key)
            value = pending.change(value);
    }
    return value;
}

KorvanaKeyValueStore::BoundedData KorvanaLocalDefaultsStore::dataAtMost(std::string_view key, std::uint64_t maxBytes) const
{
    {
        std::lock_guard lock(m_mutex);
        const bool pending = std::any_of(m_pending.begin(), m_pending.end(), [&](const PendingChange& p) { return p.key == key; });
        if (!pending) {
            if (!m_db)
                open();
            BoundedData result;
            for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
                sqlite3_busy_timeout(m_db, busyWaitMs());
                const int rc = readBoundedValue(m_db, key, maxBytes, result);
                if (rc == SQLITE_OK)
                    return result;
                result = {};
                if (isLockContention(rc) && onUiThread())
                    m_lockContended = true;
                if (attempt > 0 || !recoverFrom(rc))
                    break;
            }
            return result;
        }
    }
    // This run's own changes that have not reached the file yet: they are no larger than what
    // this process handed over, and they are the truth.
    return KorvanaKeyValueStore::dataAtMost(key, maxBytes);
}

bool KorvanaLocalDefaultsStore::moveData(std::string_view from, std::string_view to)
{
    {
        std::lock_guard lock(m_mutex);
        // A change still waiting for the file must land first, in order; moving now would skip it.
        const bool pending = std::any_of(m_pending.begin(), m_pending.end(),
                                         [&](const PendingChange& p) { return p.key == from || p.key == to; });
        if (pending)
            return false;
    }
    // SQLite rewrites a row whole when its key changes, which takes seconds for a huge value:
    // on a connection of its own, without the store's lock, so the store's readers carry on.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyWaitMs);
        rc = exec(db, "PRAGMA synchronous=FULL");
    }
    if (rc == SQLITE_OK)
        rc = beginWrite(db);
    if (rc == SQLITE_OK) {
        Statement drop(db, "DELETE FROM korvana_defaults WHERE key = ?2 AND ?1 <> ?2");
        Statement rename(db, "UPDATE korvana_defaults SET key = ?2 WHERE key = ?1");
        int moved = 0;
        for (Statement* statement : {&drop, &rename}) {
            rc = statement->prepareResult();
            if (rc == SQLITE_OK)
                rc = statement->bindText(1, from);
            if (rc == SQLITE_OK)
                rc = statement->bindText(2, to);
            if (rc == SQLITE_OK)
                rc = sqlite3_step(statement->get()) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            if (rc != SQLITE_OK)
                break;
            moved = sqlite3_changes(db);
        }
        if (rc == SQLITE_OK && moved != 1)
            rc = SQLITE_NOTFOUND;
        if (rc == SQLITE_OK)
            rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK)
            exec(db, "ROLLBACK");
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

bool KorvanaLocalDefaultsStore::setData(std::string_view key, std::string_view bytes)
{
    return commit({std::string(key), [value = std::string(bytes)](const std::optional<std::string>&) {
                       return std::optional<std::string>(value);
                   }});
}

bool KorvanaLocalDefaultsStore::remove(std::string_view key)
{
    return commit({std::string(key), [](const std::optional<std::string>&) { return std::optional<std::string>(); }});
}

bool KorvanaLocalDefaultsStore::update(std::string_view key, const Change& change)
{
    return commit({std::string(key), change});
}

bool KorvanaLocalDefaultsStore::synchronize()
{
    // With synchronous=FULL every commit already reached the disk; only held-back changes are
    // not there, and the background thread is retrying them.
    std::lock_guard lock(m_mutex);
    return m_openResult == SQLITE_OK && m_pending.empty();
}

bool KorvanaLocalDefaultsStore::commit(PendingChange change)
{
    std::optional<std::string> notice;
    bool durable = false;
    {
        std::lock_guard lock(m_mutex);
        // Earlier changes that did not land go first, in one transaction with this one, so the
        // file never holds a later change without an earlier one.
        m_pending.push_back(std::move(change));
        int rc = SQLITE_OK;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_writable) {  // try the file again: the lock may be gone, the folder writable
                close();
                open();
            }
            if (!m_writable) {
                rc = m_openResult;
                break;
            }
            sqlite3_busy_timeout(m_db, busyWaitMs());
            rc = beginWrite(m_db);
            if (rc == SQLITE_OK)
                rc = applyAndCommit(m_db, m_pending);
            if (rc == SQLITE_OK || attempt > 0 || !recoverFrom(rc))
                break;
        }
        if (rc == SQLITE_OK) {
            m_pending.clear();
            m_lockContended = false;
            durable = true;
        } else {
            if (isLockContention(rc) && onUiThread())
                m_lockContended = true;
            notice = noteFailure(rc, isLockContention(rc) && !onUiThread());
            startWorker();
        }
    }
    m_wake.notify_all();
    announce(notice);
    return durable;
}

std::optional<std::string> KorvanaLocalDefaultsStore::noteFailure(int rc, bool lockWaitExhausted)
{
    // A lock another instance holds for a moment is no news: the background thread waits it
    // out. Anything else, or a lock held through the whole wait, is.
    if ((isLockContention(rc) && !lockWaitExhausted) || !m_notice.empty() || m_stopping)
        return std::nullopt;
    m_notice = cannotSaveText(rc, m_path);
    return m_notice;
}

void KorvanaLocalDefaultsStore::announce(const std::optional<std::string>& notice)
{
    if (!notice)
        return;
    std::lock_guard lock(m_noticeMutex);
    if (m_noticeHandler)
        m_noticeHandler(*notice);
}

void KorvanaLocalDefaultsStore::startWorker()
{
    if (!m_worker.joinable() && !m_stopping)
        m_worker = std::thread([this] { retryPending(); });
}

void KorvanaLocalDefaultsStore::retryPending()
{
    // Its own connection, which may wait for the lock as long as a write takes without
    // holding m_mutex, so readers and the UI thread carry on meanwhile.
    sqlite3* db = nullptr;
    auto delay = kFirstRetryDelay;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_pending.empty()) {
            sqlite3_close_v2(db);  // holds nothing open while idle
            db = nullptr;
            delay = kFirstRetryDelay;
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            continue;
        }
        lock.unlock();
        int rc = SQLITE_OK;
        int moved = 0;
        if (db && (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)) {
            sqlite3_close_v2(db);  // the file was set aside as damaged; follow the path
            db = nullptr;
        }
        if (!db) {
            rc = sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_busy_handler(db, backgroundBusyHandler, &m_stopping);
                rc = configure(db);
            }
            if (rc != SQLITE_OK) {
                sqlite3_close_v2(db);
                db = nullptr;
            }
        }
        if (rc == SQLITE_OK)
            rc = beginWrite(db);
        std::deque<PendingChange> batch;
        if (rc == SQLITE_OK) {
            // Taken once the write lock is held: no other connection can land a change now,
            // so the batch stays the front of the queue until it is removed below.
            {
                std::lock_guard taking(m_mutex);
                batch = m_pending;
            }
            rc = applyAndCommit(db, batch);
        }
        lock.lock();
        if (rc == SQLITE_OK) {
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(batch.size()));
            m_lockContended = false;
            if (!m_writable) {  // the file takes writes again; the next use reopens it for them
                close();
                m_openResult = SQLITE_OK;
            }
            delay = kFirstRetryDelay;
            continue;
        }
        const std::optional<std::string> notice = noteFailure(rc, true);
        lock.unlock();
        announce(notice);
        lock.lock();
        m_wake.wait_for(lock, delay, [this] { return m_stopping.load(); });
        delay = std::min<std::chrono::milliseconds>(delay * 2, kLongestRetryDelay);
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

}  // namespace korvana
