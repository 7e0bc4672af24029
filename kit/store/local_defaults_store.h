// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaLocalDefaultsStore: this device's key -> bytes defaults, kept in one SQLite file
// (WAL journal, synchronous=FULL, so a value is on disk when setData returns and a killed
// process never leaves a half-written value; a busy timeout lets two app instances share it).
// A file that SQLite finds damaged is renamed aside (never deleted) and a fresh one started,
// so a broken file never stops the app; if no file can be opened at all the store keeps its
// values in memory for this run.
//
//   auto& defaults = korvana::KorvanaLocalDefaultsStore::shared();   // ~/.local/share/korvana/defaults.sqlite3
//   defaults.setData("com.korvana.settings.webHubHost", "hub.example.org");
//
//   korvana::KorvanaLocalDefaultsStore scratch("/tmp/t/defaults.sqlite3");   // tests
#pragma once

#include "store/key_value_store.h"

#include <filesystem>
#include <mutex>
#include <optional>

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
    bool setData(std::string_view key, std::string_view bytes) override;
    bool remove(std::string_view key) override;
    bool synchronize() override;

    const std::filesystem::path& path() const { return m_path; }
    // False when the file could not be opened and values live in memory only.
    bool isPersistent() const;
    // Where the last damaged file was moved to, if this store ever set one aside.
    std::optional<std::filesystem::path> setAsidePath() const;

private:
    // The connection is state behind the mutex, not part of the store's observable value,
    // so reads may also reopen it after setting a damaged file aside.
    void open() const;
    void close() const;
    void setAsideDamagedFile() const;
    // For a code that says the file is damaged: sets it aside and starts a fresh file.
    // True when there is a connection to try again on.
    bool recoverFrom(int rc) const;

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    mutable sqlite3* m_db = nullptr;
    mutable bool m_persistent = false;
    mutable std::optional<std::filesystem::path> m_setAside;
};

}  // namespace korvana
