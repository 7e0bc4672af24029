// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cloud_folder_store.h"

#include "store/store_settings.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <unordered_set>
#include <thread>

namespace korvana {

namespace {

// A value is written to a temporary file first and renamed into the folder once complete. The
// temporary files live outside the synced folder when possible (see stagingFolderFor), so a
// sync engine never sees, or copies to other devices, one that a killed writer left behind.
// Their names are "<pid>-<n>.tmp": the pid tells a file of a writer that is gone.
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kStagingInsideFolder = ".korvana-tmp";
// Earlier versions put ".korvana-tmp-<pid>-<n>" files straight into the folder.
constexpr std::string_view kLegacyTemporaryPrefix = ".korvana-tmp-";
constexpr std::size_t kMaxFileName = 255;
constexpr auto kStaleTemporaryAge = std::chrono::hours(1);
// An update holds the folder's lock for one read and one write; longer means a stuck writer.
// A worker thread waits that long for its turn, the UI thread only a moment; a change that did
// not get its turn is retried in the background, first soon, then at most this far apart.
constexpr auto kUpdateLockWait = std::chrono::milliseconds(5000);
constexpr auto kUiLockWait = std::chrono::milliseconds(100);
constexpr auto kFirstRetryPause = std::chrono::milliseconds(2);
constexpr auto kLongestRetryPause = std::chrono::milliseconds(250);

bool processIsGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The pid in a "<pid>-<n>.tmp" name, or 0.
pid_t writerOfTemporary(std::string_view name)
{
    if (!name.ends_with(kTemporarySuffix))
        return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    return ec == std::errc() && end < name.data() + name.size() && *end == '-' ? pid : 0;
}

bool makePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return std::filesystem::is_directory(folder, ec);
}

// Where a folder's temporary files are written. A rename cannot cross filesystems, so the
// staging folder must sit on the cloud folder's filesystem: the suite's data folder when it
// does (out of any sync engine's sight), else a hidden folder inside the cloud folder, one fixed
// name that sync engines' ignore patterns can list.
std::filesystem::path stagingFolderFor(const std::filesystem::path& folder)
{
    const std::filesystem::path outside = korvanaDataDirectory() / "cloud-kv-staging";
    struct stat outsideInfo {};
    struct stat folderInfo {};
    const bool outsideIsWithinFolder =
        std::mismatch(folder.begin(), folder.end(), outside.begin(), outside.end()).first == folder.end();
    if (!outsideIsWithinFolder && makePrivateFolder(outside) && ::stat(outside.c_str(), &outsideInfo) == 0
        && ::stat(folder.c_str(), &folderInfo) == 0 && outsideInfo.st_dev == folderInfo.st_dev)
        return outside;
    return folder / kStagingInsideFolder;
}

bool isPlainNameByte(char c, bool first)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-' || (c == '.' && !first);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (it can report a failed write-back).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool syncDirectory(const std::filesystem::path& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && ::fsync(dir.get()) == 0;
}

std::int64_t nanoseconds(const timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string temporaryName()
{
    static std::atomic<unsigned long> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(++counter) + std::string(kTemporarySuffix);
}

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Takes the exclusive lock on an open folder, trying for at most `wait`.
bool lockFolder(int folder, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The bytes of one value file as the folder holds them; nothing when there is no regular file
// or it is too large.
std::optional<std::string> readValueFile(const std::filesystem::path& path)
{
    // Only a regular file holds a value. A FIFO would block the open until a writer came (and
    // a device could be anything), so the open never waits and never follows a link; what it
    // finds is checked before a byte is read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uintmax_t>(info.st_size) > KorvanaCloudFolderStore::kMaxValueBytes)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > KorvanaCloudFolderStore::kMaxValueBytes)  // grew while we read
            return std::nullopt;
    }
    return bytes;
}

}  // namespace

KorvanaCloudFolderStore::KorvanaCloudFolderStore(std::filesystem::path folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    makePrivateFolder(m_folder);
    m_staging = stagingFolderFor(m_folder);
    removeStaleTemporaryFiles();

    QCoreApplication* app = QCoreApplication::instance();
    const bool watchHere = app && QThread::currentThread() == app->thread();
    if (watchHere)
        watchFolder();  // armed before the first look, so no change falls between the two
    m_known = scanFolder();
    if (!app || watchHere || parent)
        return;
    // The watch needs an event loop; the application's thread has one.
    moveToThread(app->thread());
    QMetaObject::invokeMethod(this, &KorvanaCloudFolderStore::startWatching, Qt::QueuedConnection);
}

KorvanaCloudFolderStore::~KorvanaCloudFolderStore()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_retrier.joinable())
        m_retrier.join();
    if (hasPendingChanges())
        landPending(kUpdateLockWait);
    delete m_notifier;  // before the descriptor it listens on
    if (m_inotify >= 0)
        ::close(m_inotify);
}

KorvanaCloudFolderStore& KorvanaCloudFolderStore::shared()
{
    // Lives until the process ends: it is a QObject and must not be torn down after the
    // application object during static destruction.
    static KorvanaCloudFolderStore* store = [] {
        auto* created = new KorvanaCloudFolderStore(cloudFolderFromSetting(KorvanaLocalDefaultsStore::shared()));
        // It is never destroyed: what still waits for the folder's turn gets its last chance
        // when the application quits.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            connect(app, &QCoreApplication::aboutToQuit, created,
                    [created] { created->waitForPendingChanges(kUpdateLockWait); });
        }
        return created;
    }();
    return *store;
}

std::filesystem::path KorvanaCloudFolderStore::defaultFolder()
{
    return korvanaDataDirectory() / "cloud-kv";
}

std::optional<std::string> KorvanaCloudFolderStore::fileNameForKey(std::string_view key)
{
    if (key.empty())
        return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (isPlainNameByte(c, i == 0)) {
            name += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            name += '%';
            name += kHex[byte >> 4];
            name += kHex[byte & 0xf];
        }
    }
    if (name.size() > kMaxFileName)
        return std::nullopt;
    return name;
}

std::optional<std::string> KorvanaCloudFolderStore::keyForFileName(std::string_view name)
{
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            if (!isPlainNameByte(name[i], i == 0))
                return std::nullopt;
            key += name[i];
            continue;
        }
        if (i + 2 >= name.size())
            return std::nullopt;
        const int high = hexValue(name[i + 1]);
        const int low = hexValue(name[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        key += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Only the one spelling that fileNameForKey produces names a key ("%41" is not "A").
    if (fileNameForKey(key) != name)
        return std::nullopt;
    return key;
}

std::optional<std::string> KorvanaCloudFolderStore::data(std::string_view key) const
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name)
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    if (!isPending(*name)) {
        lock.unlock();
        return readValueFile(m_folder / *name);
    }
    // Read and applied under the lock: a change that lands meanwhile is either in the file or
    // still in the queue, never in both.
    std::optional<std::string> value = readValueFile(m_folder / *name);
    for (const PendingChange& pending : m_pending) {
        if (pending.fileName == *name)
            value = pending.change(value);
    }
    return value;
}

bool KorvanaCloudFolderStore::setData(std::string_view key, std::string_view bytes)
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name || bytes.size() > kMaxValueBytes)
        return false;
    {
        std::unique_lock lock(m_mutex);
        if (isPending(*name)) {
            lock.unlock();
            return update(key, [value = std::string(bytes)](const std::optional<std::string>&) {
                return std::optional<std::string>(value);
            });
        }
    }
    return writeFile(*name, bytes, false) == Written::durable;
}

bool KorvanaCloudFolderStore::remove(std::string_view key)
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name)
        return false;
    {
        std::unique_lock lock(m_mutex);
        if (isPending(*name)) {
            lock.unlock();
            return update(key, [](const std::optional<std::string>&) { return std::optional<std::string>(); });
        }
    }
    return removeFile(*name, false) == Written::durable;
}

KorvanaCloudFolderStore::Written KorvanaCloudFolderStore::writeFile(const std::string& name, std::string_view bytes,
                                                                    bool landsFront)
{
    std::filesystem::path staging;
    {
        std::lock_guard lock(m_mutex);
        staging = m_staging;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::filesystem::path temporary = staging / temporaryName();
        auto openTemporary = [&] {
            return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        };
        int fd = openTemporary();
        if (fd < 0 && errno == ENOENT) {  // a folder was removed under us
            makePrivateFolder(m_folder);
            makePrivateFolder(staging);
            fd = openTemporary();
        }
        FileDescriptor file(fd);
        if (file.get() < 0)
            return Written::no;
        // A value replaced keeps the mode its file had (the user or a sync engine may have set it).
        struct stat replaced {};
        if (::stat((m_folder / name).c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode))
            ::fchmod(file.get(), replaced.st_mode & 07777);
        struct stat written {};
        if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &written) != 0
            || !file.close()) {
            ::unlink(temporary.c_str());
            return Written::no;
        }
        {
            std::lock_guard lock(m_mutex);
            if (::rename(temporary.c_str(), (m_folder / name).c_str()) != 0) {
                const int error = errno;
                ::unlink(temporary.c_str());
                // The cloud folder moved to another filesystem (a mount): stage inside it from now on.
                if (error == EXDEV && attempt == 0) {
                    m_staging = staging = m_folder / kStagingInsideFolder;
                    continue;
                }
                return Written::no;
            }
            recordOwnChange(name, written.st_ino);
            if (landsFront)
                dropFront();
        }
        // The folder entry is flushed outside the lock: readers never wait for the disk.
        const bool durable = syncDirectory(m_folder);
        std::lock_guard lock(m_mutex);
        m_entriesPending = m_entriesPending || !durable;
        return durable ? Written::durable : Written::inPlace;
    }
    return Written::no;
}

KorvanaCloudFolderStore::Written KorvanaCloudFolderStore::removeFile(const std::string& name, bool landsFront)
{
    {
        std::lock_guard lock(m_mutex);
        if (::unlink((m_folder / name).c_str()) != 0 && errno != ENOENT)
            return Written::no;
        m_known.erase(name);
        if (landsFront)
            dropFront();
    }
    const bool durable = syncDirectory(m_folder);
    std::lock_guard lock(m_mutex);
    m_entriesPending = m_entriesPending || !durable;
    return durable ? Written::durable : Written::inPlace;
}

bool KorvanaCloudFolderStore::isPending(const std::string& fileName) const
{
    return std::any_of(m_pending.begin(), m_pending.end(),
                       [&](const PendingChange& pending) { return pending.fileName == fileName; });
}

void KorvanaCloudFolderStore::dropFront()
{
    m_pending.pop_front();
    if (m_pending.empty())
        m_settled.notify_all();
}

bool KorvanaCloudFolderStore::update(std::string_view key, const Change& change)
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name)
        return false;
    bool othersWait = false;
    {
        std::lock_guard lock(m_mutex);
        othersWait = !m_pending.empty();
        m_pending.push_back({*name, change});
    }
    // Behind changes that already wait, this one would only land after them: one look at the
    // lock, and the background thread takes it from there.
    const std::chrono::milliseconds wait =
        othersWait ? std::chrono::milliseconds(0) : onUiThread() ? kUiLockWait : kUpdateLockWait;
    if (landPending(wait))
        return true;
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return false;  // landed by another thread, not known to be durable
        if (!m_retrier.joinable() && !m_stopping)
            m_retrier = std::thread([this] { retryPending(); });
    }
    m_wake.notify_all();
    return false;
}

bool KorvanaCloudFolderStore::landPending(std::chrono::milliseconds wait)
{
    // flock on the folder itself: every process using this folder on this machine finds the
    // same lock whatever its data folder, and the lock goes with the descriptor when a process
    // dies. Sync engines do not take it, and need not: they only ever rename whole files in.
    // Each descriptor is a lock of its own, so threads of this process take turns as well.
    makePrivateFolder(m_folder);
    FileDescriptor folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 || !lockFolder(folder.get(), wait))
        return false;
    bool durable = true;
    for (;;) {
        // Only the holder of the lock takes changes off the front, so the front stays this
        // one until it is written.
        PendingChange front;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return durable;
            front = m_pending.front();
        }
        const std::optional<std::string> next = front.change(readValueFile(m_folder / front.fileName));
        if (next && next->size() > kMaxValueBytes) {
            std::lock_guard lock(m_mutex);
            dropFront();  // can never be written; it must not hold up the changes behind it
            durable = false;
            continue;
        }
        const Written written = next ? writeFile(front.fileName, *next, true) : removeFile(front.fileName, true);
        if (written == Written::no)
            return false;
        durable = durable && written == Written::durable;
    }
}

void KorvanaCloudFolderStore::retryPending()
{
    auto pause = kFirstRetryPause;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_pending.empty()) {
            pause = kFirstRetryPause;
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            continue;
        }
        lock.unlock();
        landPending(std::chrono::milliseconds(0));
        lock.lock();
        if (m_pending.empty())
            continue;
        m_wake.wait_for(lock, pause, [this] { return m_stopping.load(); });
        pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestRetryPause);
    }
}

bool KorvanaCloudFolderStore::hasPendingChanges() const
{
    std::lock_guard lock(m_mutex);
    return !m_pending.empty();
}

bool KorvanaCloudFolderStore::waitForPendingChanges(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_settled.wait_for(lock, limit, [this] { return m_pending.empty(); });
}

bool KorvanaCloudFolderStore::synchronize()
{
    // Each change already flushed its folder entry; only one whose flush failed is left to do.
    std::lock_guard lock(m_mutex);
    if (m_entriesPending)
        m_entriesPending = !syncDirectory(m_folder);
    return !m_entriesPending && m_pending.empty();
}

std::filesystem::path KorvanaCloudFolderStore::stagingFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_staging;
}

void KorvanaCloudFolderStore::startWatching()
{
    if (m_notifier || m_fallbackWatcher)
        return;
    watchFolder();
    rescan();  // what changed since the first look
}

void KorvanaCloudFolderStore::watchFolder()
{
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0) {
        m_notifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &KorvanaCloudFolderStore::readFolderEvents);
        armFolderWatch();
    } else {
        // Without inotify (no instances left), every change of the folder costs a full look.
        m_fallbackWatcher = new QFileSystemWatcher(this);
        connect(m_fallbackWatcher, &QFileSystemWatcher::directoryChanged, this, &KorvanaCloudFolderStore::rescan);
        m_fallbackWatcher->addPath(QString::fromStdString(m_folder.string()));
    }
}

void KorvanaCloudFolderStore::armFolderWatch()
{
    if (m_inotify < 0)
        return;
    if (m_folderWatch >= 0)
        ::inotify_rm_watch(m_inotify, m_folderWatch);
    // Edits in place are named too (IN_MODIFY, IN_CLOSE_WRITE), so no watch per file is needed.
    m_folderWatch = ::inotify_add_watch(m_inotify, m_folder.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
                                            | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF
                                            | IN_ONLYDIR);
}

void KorvanaCloudFolderStore::readFolderEvents()
{
    std::unordered_set<std::string> names;
    bool lostTrack = false;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (const char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                lostTrack = true;  // events were dropped, or the folder itself went
            else if (event->len > 0)
                names.insert(event->name);
        }
    }
    if (lostTrack) {
        armFolderWatch();
        rescan();
        return;
    }
    QStringList changed;
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& name : names) {
            const std::optional<std::string> key = keyForFileName(name);
            if (!key)
                continue;
            const std::optional<FileSignature> now = signatureOf(name);
            const auto known = m_known.find(name);
            if (now && (known == m_known.end() || !(known->second == *now))) {
                m_known[name] = *now;
                changed << QString::fromStdString(*key);
            } else if (!now && known != m_known.end()) {
                m_known.erase(known);
                changed << QString::fromStdString(*key);
            }
        }
    }
    if (!changed.isEmpty())
        emit changedExternally(changed);
}

std::optional<KorvanaCloudFolderStore::FileSignature> KorvanaCloudFolderStore::signatureOf(const std::string& fileName) const
{
    struct stat info {};
    if (::lstat((m_folder / fileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileSignature{info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

KorvanaCloudFolderStore::Snapshot KorvanaCloudFolderStore::scanFolder() const
{
    Snapshot snapshot;
    DIR* dir = ::opendir(m_folder.c_str());
    if (!dir)
        return snapshot;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!keyForFileName(name))
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        snapshot.emplace(std::string(name), FileSignature{info.st_ino, info.st_size, nanoseconds(info.st_mtim),
                                                          nanoseconds(info.st_ctim)});
    }
    ::closedir(dir);
    return snapshot;
}

void KorvanaCloudFolderStore::recordOwnChange(const std::string& fileName, ino_t ownInode)
{
    const std::optional<FileSignature> now = signatureOf(fileName);
    // Another process may have replaced the file between our rename and this look: that file
    // is not ours, and the next look must report it.
    if (now && ownInode != 0 && now->inode != ownInode)
        return;
    if (now)
        m_known[fileName] = *now;
    else
        m_known.erase(fileName);
}

void KorvanaCloudFolderStore::rescan()
{
    if (m_inotify >= 0 && m_folderWatch < 0)
        armFolderWatch();  // the folder may be back
    QStringList changed;
    {
        std::lock_guard lock(m_mutex);
        Snapshot now = scanFolder();
        for (const auto& [name, signature] : now) {
            const auto known = m_known.find(name);
            if (known == m_known.end() || !(known->second == signature))
                changed << QString::fromStdString(*keyForFileName(name));
        }
        for (const auto& [name, signature] : m_known) {
            if (!now.count(name))
                changed << QString::fromStdString(*keyForFileName(name));
        }
        m_known = std::move(now);
    }
    if (!changed.isEmpty())
        emit changedExternally(changed);
}

void KorvanaCloudFolderStore::removeStaleTemporaryFiles()
{
    // Left behind only by a writer that was killed between creating and renaming its file: one
    // whose process is gone, or that is older than any write takes.
    namespace fs = std::filesystem;
    const auto cutoff = fs::file_time_type::clock::now() - kStaleTemporaryAge;
    auto isOld = [&](const fs::directory_entry& entry) {
        std::error_code statError;
        const auto written = entry.last_write_time(statError);
        return !statError && written < cutoff;
    };
    for (const fs::path& staging : {m_staging, m_folder / kStagingInsideFolder}) {
        std::error_code ec;
        for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
            const pid_t writer = writerOfTemporary(it->path().filename().string());
            std::error_code ignored;
            if (writer != 0 && it->is_regular_file(ignored) && (processIsGone(writer) || isOld(*it)))
                fs::remove(it->path(), ignored);
        }
    }
    // The folder may hold tens of thousands of keys: a plain pass that looks only at names.
    DIR* dir = ::opendir(m_folder.c_str());
    if (!dir)
        return;
    const std::int64_t cutoffNs = nanoseconds(timespec{::time(nullptr), 0})
        - std::chrono::duration_cast<std::chrono::nanoseconds>(kStaleTemporaryAge).count();
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info {};
        if (std::string_view(entry->d_name).starts_with(kLegacyTemporaryPrefix)
            && ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
            && nanoseconds(info.st_mtim) < cutoffNs)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace korvana
