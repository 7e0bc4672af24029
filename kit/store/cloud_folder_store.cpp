// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/cloud_folder_store.h"

#include "store/store_settings.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <set>

namespace korvana {

namespace {

// Temporary files start with a dot, which no key's file name does, so readers, the change scan
// and sync engines that skip hidden files never take one for a value.
constexpr std::string_view kTemporaryPrefix = ".korvana-tmp-";
constexpr std::size_t kMaxFileName = 255;
constexpr auto kStaleTemporaryAge = std::chrono::hours(1);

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
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

KorvanaCloudFolderStore::KorvanaCloudFolderStore(std::filesystem::path folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    std::error_code ec;
    if (std::filesystem::create_directories(m_folder, ec))
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, ec);
    removeStaleTemporaryFiles();
    m_known = scanFolder();

    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        startWatching();
    } else if (!parent) {
        // The watcher needs an event loop; the application's thread has one.
        moveToThread(app->thread());
        QMetaObject::invokeMethod(this, &KorvanaCloudFolderStore::startWatching, Qt::QueuedConnection);
    }
}

KorvanaCloudFolderStore::~KorvanaCloudFolderStore() = default;

KorvanaCloudFolderStore& KorvanaCloudFolderStore::shared()
{
    // Lives until the process ends: it is a QObject and must not be torn down after the
    // application object during static destruction.
    static KorvanaCloudFolderStore* store = new KorvanaCloudFolderStore(
        cloudFolderFromSetting(KorvanaLocalDefaultsStore::shared()));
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
    // Only a regular file holds a value. A FIFO would block the open until a writer came (and
    // a device could be anything), so the open never waits and never follows a link; what it
    // finds is checked before a byte is read.
    FileDescriptor file(::open((m_folder / *name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<std::uintmax_t>(info.st_size) > kMaxValueBytes)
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
        if (bytes.size() > kMaxValueBytes)  // grew while we read
            return std::nullopt;
    }
    return bytes;
}

bool KorvanaCloudFolderStore::setData(std::string_view key, std::string_view bytes)
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name || bytes.size() > kMaxValueBytes)
        return false;
    const std::filesystem::path temporary = m_folder / temporaryName();
    auto openTemporary = [&] {
        return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    };
    int fd = openTemporary();
    if (fd < 0 && errno == ENOENT) {  // the folder was removed under us
        std::error_code ec;
        std::filesystem::create_directories(m_folder, ec);
        fd = openTemporary();
    }
    FileDescriptor file(fd);
    if (file.get() < 0)
        return false;
    struct stat written {};
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || ::fstat(file.get(), &written) != 0 ||
        !file.close()) {
        ::unlink(temporary.c_str());
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (::rename(temporary.c_str(), (m_folder / *name).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const bool durable = syncDirectory(m_folder);
    m_entriesPending = !durable;
    recordOwnChange(*name, written.st_ino);
    return durable;
}

bool KorvanaCloudFolderStore::remove(std::string_view key)
{
    const std::optional<std::string> name = fileNameForKey(key);
    if (!name)
        return false;
    std::lock_guard lock(m_mutex);
    if (::unlink((m_folder / *name).c_str()) != 0 && errno != ENOENT)
        return false;
    m_known.erase(*name);
    const bool durable = syncDirectory(m_folder);
    m_entriesPending = !durable;
    return durable;
}

bool KorvanaCloudFolderStore::synchronize()
{
    // Each change already flushed its folder entry; only one whose flush failed is left to do.
    std::lock_guard lock(m_mutex);
    if (!m_entriesPending)
        return true;
    m_entriesPending = !syncDirectory(m_folder);
    return !m_entriesPending;
}

void KorvanaCloudFolderStore::startWatching()
{
    if (m_watcher)
        return;
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &KorvanaCloudFolderStore::rescan);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &KorvanaCloudFolderStore::rescan);
    m_watcher->addPath(QString::fromStdString(m_folder.string()));
    rescan();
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
        snapshot[std::string(name)] = FileSignature{info.st_ino, info.st_size, nanoseconds(info.st_mtim),
                                                    nanoseconds(info.st_ctim)};
    }
    ::closedir(dir);
    return snapshot;
}

void KorvanaCloudFolderStore::recordOwnChange(const std::string& fileName, ino_t ownInode)
{
    struct stat info {};
    const int found = ::stat((m_folder / fileName).c_str(), &info);
    // Another process may have replaced the file between our rename and this look: that file
    // is not ours, and the next scan must report it.
    if (found == 0 && ownInode != 0 && info.st_ino != ownInode)
        return;
    if (found == 0)
        m_known[fileName] = FileSignature{info.st_ino, info.st_size, nanoseconds(info.st_mtim),
                                          nanoseconds(info.st_ctim)};
    else
        m_known.erase(fileName);
}

void KorvanaCloudFolderStore::rescan()
{
    QStringList changed;
    Snapshot now;
    {
        std::lock_guard lock(m_mutex);
        now = scanFolder();
        for (const auto& [name, signature] : now) {
            const auto known = m_known.find(name);
            if (known == m_known.end() || !(known->second == signature))
                changed << QString::fromStdString(*keyForFileName(name));
        }
        for (const auto& [name, signature] : m_known) {
            if (!now.count(name))
                changed << QString::fromStdString(*keyForFileName(name));
        }
        m_known = now;
    }
    // Edits made in place only reach a watch on the file itself. A replaced file is a new
    // inode, so its watch is renewed whenever the inode differs from the one last watched.
    if (m_watcher) {
        const QStringList watched = m_watcher->files();
        std::set<std::string> stillPresent;
        for (const auto& [name, signature] : now) {
            stillPresent.insert(name);
            const QString path = QString::fromStdString((m_folder / name).string());
            const auto armed = m_watchedInodes.find(name);
            if (armed != m_watchedInodes.end() && armed->second == signature.inode && watched.contains(path))
                continue;
            if (watched.contains(path))
                m_watcher->removePath(path);
            m_watcher->addPath(path);
            m_watchedInodes[name] = signature.inode;
        }
        for (auto it = m_watchedInodes.begin(); it != m_watchedInodes.end();) {
            if (stillPresent.count(it->first)) {
                ++it;
                continue;
            }
            const QString path = QString::fromStdString((m_folder / it->first).string());
            if (watched.contains(path))
                m_watcher->removePath(path);
            it = m_watchedInodes.erase(it);
        }
    }
    if (!changed.isEmpty())
        emit changedExternally(changed);
}

void KorvanaCloudFolderStore::removeStaleTemporaryFiles()
{
    // Left behind only by a writer that was killed between creating and renaming its file.
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto cutoff = fs::file_time_type::clock::now() - kStaleTemporaryAge;
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (name.starts_with(kTemporaryPrefix) && it->last_write_time(statError) < cutoff && !statError)
            fs::remove(it->path(), statError);
    }
}

}  // namespace korvana
