// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaCloudFolderStore: the user's cross-device key -> bytes store. Each key is one file in
// a folder that a file-sync engine (Syncthing, Nextcloud, ...) mirrors between devices. A
// write goes to a temporary file outside the synced folder (on its filesystem) that is flushed
// and then renamed over the old one, so a reader (or a sync engine) only ever sees a complete
// old or a complete new value, even when the writer is killed; what a killed writer left is
// removed by the next store opened on the folder. Key text is percent-encoded into the file
// name, so no key can name a file outside the folder. When the folder changes under us (another device's data
// arriving), changedExternally() names the keys that changed; our own writes are not reported.
//
// Updates take turns on the folder with every other process. One that cannot have its turn at
// once (another process holds it) is kept and retried by a background thread until it lands,
// applied then to what the folder holds at that moment; meanwhile reads through this object
// already see it. The application's UI thread never waits more than a moment for its turn.
//
//   auto& cloud = korvana::KorvanaCloudFolderStore::shared();   // ~/.local/share/korvana/cloud-kv
//   QObject::connect(&cloud, &korvana::KorvanaCloudFolderStore::changedExternally,
//                    [](const QStringList& keys) { reload(keys); });
//   cloud.setData("com.korvana.studio_portfolio_graph_crdt_v2", bytes);
//   cloud.synchronize();
#pragma once

#include "store/key_value_store.h"

#include <QObject>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

class QFileSystemWatcher;
class QSocketNotifier;

namespace korvana {

class KorvanaCloudFolderStore final : public QObject, public KorvanaKeyValueStore {
    Q_OBJECT

public:
    // Values larger than this are refused on writing and treated as absent on reading, as a
    // cloud key-value store would: a runaway file must not be read into memory.
    static constexpr std::uintmax_t kMaxValueBytes = 1024 * 1024;

    // Uses (and creates, private to the user) the folder. Changes are watched when a
    // QCoreApplication exists, else from the first startWatching() call.
    explicit KorvanaCloudFolderStore(std::filesystem::path folder, QObject* parent = nullptr);
    // Changes still waiting for their turn get a last one, waited for as on a worker thread.
    ~KorvanaCloudFolderStore() override;

    // The process-wide store in the folder named by the cloudFolder setting of the shared
    // local defaults (defaultFolder() unless the user set one), alive until exit.
    static KorvanaCloudFolderStore& shared();
    // korvanaDataDirectory() / "cloud-kv"
    static std::filesystem::path defaultFolder();

    // The file name a key is kept under: letters, digits, "_", "-" and "." (not first) as they
    // are, every other byte as %XX. Nothing for an empty key or a name over 255 bytes.
    static std::optional<std::string> fileNameForKey(std::string_view key);
    // The inverse; nothing for names that no key maps to (temporary and foreign files).
    static std::optional<std::string> keyForFileName(std::string_view name);

    // What the folder holds, with the changes of this object that wait for their turn applied.
    std::optional<std::string> data(std::string_view key) const override;
    // Waits behind the changes of the same key that are still to land.
    bool setData(std::string_view key, std::string_view bytes) override;
    bool remove(std::string_view key) override;
    // Settles the folder entries; false while changes are still to land.
    bool synchronize() override;
    // Updates on this machine take turns on the folder (an advisory lock on it), so no other
    // update, in this process or another, comes between the read and the write. The UI thread
    // waits a moment for the turn, other threads a few seconds, and none when earlier changes
    // are already waiting; a change that did not get its turn returns false and lands later
    // (or when the store is destroyed). change may run more than once (reads apply it until it
    // lands) and must not call back into this store. A result over kMaxValueBytes is dropped.
    bool update(std::string_view key, const Change& change) override;

    // Whether some changes have not landed in the folder yet.
    bool hasPendingChanges() const;
    // Waits until every change made so far has landed (or been dropped), at most limit; true
    // when they have.
    bool waitForPendingChanges(std::chrono::milliseconds limit) const;

    const std::filesystem::path& folder() const { return m_folder; }
    // Where temporary files are written: korvanaDataDirectory() / "cloud-kv-staging" when that
    // is on the folder's filesystem and outside it, else folder() / ".korvana-tmp".
    std::filesystem::path stagingFolder() const;
    // Starts reporting external changes; needs a running Qt event loop in this thread.
    void startWatching();

signals:
    // Keys whose files were added, replaced, edited or removed by someone other than this
    // object. May be emitted more than once for one change; readers simply read again.
    void changedExternally(const QStringList& keys);

private:
    struct FileSignature {
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const FileSignature&) const = default;
    };
    using Snapshot = std::unordered_map<std::string, FileSignature>;  // by file name

    Snapshot scanFolder() const;
    // With m_mutex held: the signature of one key file, nothing when it is not a regular file.
    std::optional<FileSignature> signatureOf(const std::string& fileName) const;
    // Compares the whole folder with what is known; for a start and for lost events.
    void rescan();
    // Compares only the entries the folder watch named.
    void readFolderEvents();
    void watchFolder();
    void armFolderWatch();
    void removeStaleTemporaryFiles();
    // With m_mutex held. ownInode: the inode this object wrote, when known.
    void recordOwnChange(const std::string& fileName, ino_t ownInode = 0);

    struct PendingChange {
        std::string fileName;
        Change change;
    };
    enum class Written { no, inPlace, durable };
    // Puts bytes in place of the file / removes it. landsFront: the write is the oldest pending
    // change, which leaves the queue the moment the folder holds it.
    Written writeFile(const std::string& fileName, std::string_view bytes, bool landsFront);
    Written removeFile(const std::string& fileName, bool landsFront);
    // With m_mutex held.
    bool isPending(const std::string& fileName) const;
    void dropFront();
    // Takes the folder's turn (waiting at most `wait`) and lands the pending changes in order.
    // True when all landed and are durable.
    bool landPending(std::chrono::milliseconds wait);
    void retryPending();

    std::filesystem::path m_folder;
    mutable std::mutex m_mutex;
    std::filesystem::path m_staging;  // where temporary files are written
    Snapshot m_known;  // the folder as this object last wrote or saw it
    bool m_entriesPending = false;  // a folder flush failed and is still owed
    // One inotify watch on the folder names each entry added, replaced, edited in place or
    // removed, so a change costs a look at that entry, not at the whole folder.
    int m_inotify = -1;
    int m_folderWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_fallbackWatcher = nullptr;  // when inotify is not available

    std::deque<PendingChange> m_pending;  // with m_mutex; changes still to land, oldest first
    mutable std::condition_variable m_settled;  // m_pending became empty
    std::condition_variable m_wake;  // for the retrying thread
    std::atomic<bool> m_stopping{false};
    std::thread m_retrier;  // started with the first change that had to wait
};

}  // namespace korvana
