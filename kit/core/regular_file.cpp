// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace korvana {

namespace {

RegularFileRead failure(std::string error, bool missing = false)
{
    RegularFileRead read;
    read.error = std::move(error);
    read.missing = missing;
    return read;
}

RegularFileRead failureFromErrno(int error)
{
    return failure(std::strerror(error), error == ENOENT || error == ENOTDIR);
}

// Why a file of this type is not read.
std::string notRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device, not a regular file";
    if (S_ISDIR(mode))
        return "is a folder, not a regular file";
    if (S_ISSOCK(mode))
        return "is a socket, not a regular file";
    return "is not a regular file";
}

// The path with every link and ".." resolved, or nothing (errno set).
std::optional<std::string> resolved(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real)
        return std::nullopt;
    return std::string(real.get());
}

// Closes a descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

RegularFileRead readOpening(const std::string& path, int extraFlags, std::uint64_t maxBytes)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, for ever. On a
    // regular file it changes nothing.
    maxBytes = std::min<std::uint64_t>(maxBytes, std::numeric_limits<std::size_t>::max() / 2);  // "no limit"
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | extraFlags));
    const int fd = file.get();
    if (fd < 0)
        return failureFromErrno(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failureFromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return failure(notRegular(info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return failure("is larger than " + byteSizeText(maxBytes));

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    for (;;) {
        // At the size fstat gave, the end, or a file that grew since (or, like those under
        // /proc, gives its size as 0): reading on tells which, up to one byte past the limit.
        if (filled == bytes.size())
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes + 1, std::max<std::uint64_t>(filled * 2, filled + 4096))));
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failureFromErrno(errno);
        if (n == 0)
            break;
        filled += static_cast<std::size_t>(n);
        if (filled > maxBytes)
            return failure("is larger than " + byteSizeText(maxBytes));
    }
    bytes.resize(filled);
    RegularFileRead read;
    read.bytes = std::move(bytes);
    return read;
}

}  // namespace

std::string byteSizeText(std::uint64_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

RegularFileRead readRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    return readOpening(path, 0, maxBytes);
}

RegularFileRead readRegularFileIn(const std::string& folder, const std::string& relative, std::uint64_t maxBytes)
{
    if (relative.empty())
        return failure("is an empty path", true);
    if (relative.front() == '/')
        return failure("is outside its folder");
    const std::optional<std::string> root = resolved(folder);
    if (!root)
        return failureFromErrno(errno);
    const std::optional<std::string> target = resolved(*root + "/" + relative);
    if (!target)
        return failureFromErrno(errno);
    // The folder itself is not a file in it; "/" as the folder holds everything.
    const std::string prefix = *root == "/" ? *root : *root + "/";
    if (target->size() <= prefix.size() || target->compare(0, prefix.size(), prefix) != 0)
        return failure("is outside its folder");
    // Every link is resolved already: one put in the file's place since is not followed.
    return readOpening(*target, O_NOFOLLOW, maxBytes);
}

}  // namespace korvana
