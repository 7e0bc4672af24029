// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replacing_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvana {

namespace {

// What stands at a path that is not a regular file, for the refusal.
const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    return "is something other than a file";
}

// Seconds since the epoch at which this process started, from /proc; 0 when unknown.
double processStartEpochSec()
{
    static const double start = [] {
        std::ifstream stat("/proc/self/stat");
        std::string line;
        std::getline(stat, line);
        // Field 22 (start time in clock ticks after boot) comes after the ")" that closes the name.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            return 0.0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i < 22 && fields >> field;)
            ++i;
        unsigned long long ticks = 0;
        if (!(fields >> ticks))
            return 0.0;
        std::ifstream boot("/proc/stat");
        std::string key;
        long long btime = 0;
        while (boot >> key) {
            if (key == "btime") {
                boot >> btime;
                break;
            }
            boot.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        const long hz = ::sysconf(_SC_CLK_TCK);
        return btime > 0 && hz > 0 ? double(btime) + double(ticks) / double(hz) : 0.0;
    }();
    return start;
}

// ".<name>.korvana-part-": the hidden files of one target, told apart from anything else in the
// folder; the writer's pid and six random letters follow.
std::string partPrefix(const std::filesystem::path& target)
{
    return "." + target.filename().string() + ".korvana-part-";
}

// Removes what a writer of the same target that was killed left behind: its hidden files,
// last written before this process started and by a process that is gone. A hidden file of a
// writer still at work, here or in another process, is left alone.
void removeStaleParts(const std::filesystem::path& folder, const std::filesystem::path& target)
{
    const double started = processStartEpochSec();
    if (started <= 0)
        return;
    const std::string prefix = partPrefix(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos || dash == 0 || rest.size() - dash - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (pid <= 0 || (pid != ::getpid() && !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH)))
            continue;  // its writer may still be at work
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9 < started)
            ::unlink(entry.path().c_str());
    }
}

std::string randomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string out(6, 'x');
    for (char& c : out)
        c = kLetters[pick(generator)];
    return out;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target)
    : m_given(std::move(target))
    , m_target(m_given)
{
    if (m_given.empty()) {
        m_error = "no file name given";
        return;
    }
    struct stat st {};
    bool exists = ::lstat(m_given.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        failWithErrno(errno);
        return;
    }
    if (exists && S_ISLNK(st.st_mode)) {
        if (::stat(m_given.c_str(), &st) != 0) {
            if (errno == ENOENT)
                m_error = m_given + ": is a link to a missing file";
            else
                failWithErrno(errno);
            return;
        }
        char* resolved = ::realpath(m_given.c_str(), nullptr);
        if (!resolved) {
            failWithErrno(errno);
            return;
        }
        m_target = resolved;
        std::free(resolved);
    }
    if (exists && !S_ISREG(st.st_mode)) {
        m_error = m_given + ": " + kindOf(st.st_mode) + ", not a regular file";
        return;
    }

    const std::filesystem::path resolved(m_target);
    std::filesystem::path folder = resolved.parent_path();
    if (folder.empty())
        folder = ".";
    removeStaleParts(folder, resolved);
    const std::string prefix = partPrefix(resolved) + std::to_string(::getpid()) + "-";
    // A replaced file's bits from the start, so the new content is never readable by more
    // people than the old; a new file as open(2) makes it, the umask applied.
    const mode_t bits = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
        const std::string candidate = (folder / (prefix + randomSuffix())).string();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits & 0777);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failWithErrno(errno);
            return;
        }
        m_descriptor = fd;
        m_temporary = candidate;
    }
    if (m_descriptor < 0) {
        failWithErrno(EEXIST);
        return;
    }
    // The umask took bits away that the replaced file had (and open never sets set-id bits).
    if (exists && ::fchmod(m_descriptor, bits) != 0)
        failWithErrno(errno);
}

ReplacingFile::~ReplacingFile()
{
    discard();
}

bool ReplacingFile::write(std::string_view bytes)
{
    if (!isOpen())
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_descriptor, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWithErrno(errno);
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ReplacingFile::fail(std::string why)
{
    discard();
    m_error = m_given + ": " + why;
}

bool ReplacingFile::commit()
{
    if (!isOpen())
        return false;
    if (::fsync(m_descriptor) != 0) {
        failWithErrno(errno);
        return false;
    }
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (::close(descriptor) != 0) {
        failWithErrno(errno);
        return false;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        failWithErrno(errno);
        return false;
    }
    m_temporary.clear();
    // The rename itself reaches the disk with the folder; a folder that cannot be synced (some
    // network filesystems) still holds the complete file.
    std::filesystem::path folder = std::filesystem::path(m_target).parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void ReplacingFile::failWithErrno(int error)
{
    discard();
    m_error = m_given + ": " + std::generic_category().message(error);
}

void ReplacingFile::discard()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

}  // namespace korvana
