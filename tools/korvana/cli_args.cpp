// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_args.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvana::cli {

std::optional<std::string> Options::value(const std::string& name) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<Options> parseOptions(const Args& args, const std::set<std::string>& known, const char* command)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            options.positional.insert(options.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                      args.end());
            break;
        }
        if (word.size() < 2 || word[0] != '-') {
            options.positional.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> value;
        if (const auto eq = word.find('='); eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        if (!known.count(name)) {
            std::fprintf(stderr, "korvana %s: unknown option '%s'\n", command, name.c_str());
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "korvana %s: option '%s' needs a value\n", command, name.c_str());
                return std::nullopt;
            }
            value = args[++i];
        }
        options.values[name] = *value;
    }
    return options;
}

namespace {

bool isStdio(const std::string& path)
{
    return path.empty() || path == "-";
}

std::string shownName(const std::string& path, const char* forStdio)
{
    return isStdio(path) ? std::string(forStdio) : "'" + path + "'";
}

}  // namespace

std::optional<std::string> readInput(const std::string& path, InputCap cap, const char* command)
{
    const std::string name = shownName(path, "stdin");
    int fd = STDIN_FILENO;
    if (!isStdio(path)) {
        // O_NONBLOCK keeps a FIFO with no writer from blocking the open; it is cleared below.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            std::fprintf(stderr, "korvana %s: cannot read %s: %s\n", command, name.c_str(), std::strerror(errno));
            return std::nullopt;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd != STDIN_FILENO)
                ::close(fd);
        }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "korvana %s: %s is a directory, not a file\n", command, name.c_str());
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "korvana %s: cannot read %s: %s\n", command, name.c_str(), std::strerror(errno));
            return std::nullopt;
        }
        if (data.size() + static_cast<std::size_t>(n) > cap.maxBytes) {
            std::fprintf(stderr, "korvana %s: %s holds more than %zu bytes, the most %s can be\n", command,
                         name.c_str(), cap.maxBytes, cap.what);
            return std::nullopt;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
}

bool writeOutput(const std::string& path, std::string_view data, const char* command)
{
    const std::string name = shownName(path, "stdout");
    const auto fail = [&] {
        std::fprintf(stderr, "korvana %s: cannot write %s: %s\n", command, name.c_str(), std::strerror(errno));
        return false;
    };
    if (isStdio(path)) {
        errno = 0;
        if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size() || std::fflush(stdout) != 0)
            return fail();
        return true;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return fail();
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            errno = error;
            return fail();
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0)
        return fail();
    return true;
}

}  // namespace korvana::cli
