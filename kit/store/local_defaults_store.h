// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaLocalDefaultsStore: this device's key -> bytes defaults, kept in one SQLite file
// (WAL journal, synchronous=FULL, so a value is on disk when setData returns true and a killed
// process never leaves a half-written value). A file that SQLite finds damaged is renamed aside
// (never deleted) and a fresh one started, so a broken file never stops the app.
//
// Two app instances share the file. A change that cannot reach it now (the other instance
// holds the write lock, the file is locked for good, the folder is read-only) returns false,
// stays readable from this object for the rest of the run and is retried by a background
// thread until it lands; the application's UI thread never waits more than a moment for the
// lock. When changes cannot be saved for longer, the store says so once, through the handler
// set with setCannotSaveHandler(). What is on disk stays readable whenever SQLite can read it.
//
//   auto& defaults = korvana::KorvanaLocalDefaultsStore::shared();   // ~/.local/share/korvana/defaults.sqlite3
//   defaults.setData("com.korvana.settings.webHubHost", "hub.example.org");
//
//   korvana::KorvanaLocalDefaultsStore scratch("/tmp/t/defaults.sqlite3");   // tests
#pragma once

#include "store/key_value_store.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

namespace korvana {

class KorvanaLocalDefaultsStore final : public KorvanaKeyValueStore {
public:
    // Opens (creating folders and file as needed) the SQLite file at path.
    explicit KorvanaLocalDefaultsStore(std::filesystem::path path);
    ~KorvanaLocalDefaultsStore() override;
    KorvanaLocalDefaultsStore(const KorvanaLocalDefaultsStore&) = delete;
    KorvanaLocalDefaultsStore& operator=(const KorvanaLocalDefaultsStore&) = delete;

    // The process-wide store at defaultPath(), opened on first use, alive until exit.
    static KorvanaLocalDefaultsStore& shared();
    // korvanaDataDirectory() / "defaults.sqlite3"
    static std::filesystem::path defaultPath();

    std::optional<std::string> data(std::string_view key) const override;
    // Asks SQLite for the value's length first and reads the value only when it is within
    // maxBytes, so a huge value never reaches this process's memory.
    BoundedData dataAtMost(std::string_view key, std::uint64_t maxBytes) const override;
    // Renames the key inside the file, in one transaction; the value is never read.
    bool moveData(std::string_view from, std::string_view to) override;
    bool setData(std::string_view key, std::string_view bytes) override;
    bool remove(std::string_view key) override;
    bool synchronize() override;
    // One SQLite write transaction: no other connection, in this or another process, writes
    // between the read and the write. change must not call back into this store.
    bool update(std::string_view key, const Change& change) override;

    const std::filesystem::path& path() const { return m_path; }
    // True when the file is open for writing and every change made through this object is on
    // disk; false while some are held back for retrying.
    bool isPersistent() const;
    // Where the last damaged file was moved to, if this store ever set one aside.
    std::optional<std::filesystem::path> setAsidePath() const;

    // The sentence for the user once changes could not be saved ("Settings cannot be saved:
    // ..."); empty while all is well.
    std::string cannotSaveNotice() const;
    // handler receives that sentence once, on whichever thread found the fault (at once if it
    // was already found). It must not call back into this store.
    void setCannotSaveHandler(std::function<void(const std::string&)> handler);

private:
    struct PendingChange {
        std::string key;
        Change change;
    };

    // All with m_mutex held. The connection is state behind the mutex, not part of the store's
    // observable value, so reads may also reopen it.
    void open() const;
    void openForReading() const;
    void close() const;
    void setAsideDamagedFile() const;
    // For a code that says the file is damaged: sets it aside and starts a fresh file.
    // True when there is a connection to try again on.
    bool recoverFrom(int rc) const;
    bool commit(PendingChange change);
    int busyWaitMs() const;
    // Records why the pending changes did not land; returns a notice to hand out, if this is
    // the first time one is due.
    std::optional<std::string> noteFailure(int rc, bool lockWaitExhausted);
    void announce(const std::optional<std::string>& notice);
    void startWorker();
    void retryPending();

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    mutable sqlite3* m_db = nullptr;
    mutable int m_openResult = 0;  // the SQLite code of the last attempt to open for writing
    mutable bool m_writable = false;  // m_db is the file opened for writing (else for reading, or none)
    mutable bool m_lockContended = false;  // the UI thread found the file locked; it does not wait again
    mutable std::optional<std::filesystem::path> m_setAside;
    std::deque<PendingChange> m_pending;  // changes not yet on disk, oldest first
    std::string m_notice;
    std::function<void(const std::string&)> m_noticeHandler;
    std::mutex m_noticeMutex;  // guards m_noticeHandler and its calls

    std::thread m_worker;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopping{false};
};

}  // namespace korvana
