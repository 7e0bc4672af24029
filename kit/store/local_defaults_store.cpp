// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/local_defaults_store.h"

#include <sqlite3.h>

#include <ctime>
#include <system_error>

namespace korvana {

namespace {

constexpr int kBusyTimeoutMs = 10000;

bool isDamage(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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

// Sets the connection up and proves the file is a readable database. Returns an SQLite code.
int configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                            "CREATE TABLE IF NOT EXISTS korvana_defaults ("
                            "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"}) {
        if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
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
    return m_persistent;
}

std::optional<std::filesystem::path> KorvanaLocalDefaultsStore::setAsidePath() const
{
    std::lock_guard lock(m_mutex);
    return m_setAside;
}

void KorvanaLocalDefaultsStore::open() const
{
    std::error_code ec;
    std::filesystem::create_directories(m_path.parent_path(), ec);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = sqlite3_open_v2(m_path.c_str(), &m_db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK)
            rc = configure(m_db);
        if (rc == SQLITE_OK) {
            m_persistent = true;
            return;
        }
        close();
        if (!isDamage(rc))
            break;
        setAsideDamagedFile();
    }
    // No usable file (unwritable folder, a lock held for too long, a file that cannot be moved
    // aside): keep this run's values in memory rather than stop the app.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK
        || configure(m_db) != SQLITE_OK)
        close();
    m_persistent = false;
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
    if (!isDamage(rc) || !m_persistent)
        return false;
    close();
    setAsideDamagedFile();
    open();
    return m_db != nullptr;
}

std::optional<std::string> KorvanaLocalDefaultsStore::data(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
        Statement select(m_db, "SELECT value FROM korvana_defaults WHERE key = ?1");
        int rc = select.prepareResult();
        if (rc == SQLITE_OK)
            rc = select.bindText(1, key);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(select.get());
        if (rc == SQLITE_ROW) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select.get(), 0));
            const int size = sqlite3_column_bytes(select.get(), 0);
            return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
        }
        if (rc == SQLITE_DONE || attempt > 0 || !recoverFrom(rc))
            break;
    }
    return std::nullopt;
}

bool KorvanaLocalDefaultsStore::setData(std::string_view key, std::string_view bytes)
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
        Statement upsert(m_db, "INSERT INTO korvana_defaults (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        int rc = upsert.prepareResult();
        if (rc == SQLITE_OK)
            rc = upsert.bindText(1, key);
        if (rc == SQLITE_OK)
            rc = upsert.bindBlob(2, bytes);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(upsert.get());
        if (rc == SQLITE_DONE)
            return true;
        if (attempt > 0 || !recoverFrom(rc))
            break;
    }
    return false;
}

bool KorvanaLocalDefaultsStore::remove(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0; attempt < 2 && m_db; ++attempt) {
        Statement erase(m_db, "DELETE FROM korvana_defaults WHERE key = ?1");
        int rc = erase.prepareResult();
        if (rc == SQLITE_OK)
            rc = erase.bindText(1, key);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(erase.get());
        if (rc == SQLITE_DONE)
            return true;
        if (attempt > 0 || !recoverFrom(rc))
            break;
    }
    return false;
}

bool KorvanaLocalDefaultsStore::synchronize()
{
    // With synchronous=FULL every commit already reached the disk.
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

}  // namespace korvana
