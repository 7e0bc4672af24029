// SPDX-License-Identifier: GPL-3.0-or-later
//
// Another process that holds the exclusive advisory lock (flock) on a folder until it is
// released, as a second instance of the application in the middle of an update of a shared
// folder would. The lock is held once the constructor returns.
//
//   korvana::testing::FolderLockHolder other(cloudFolder);
//   ASSERT_TRUE(other.locked());
//   store.update(key, change);   // finds the folder locked
//   other.release();             // returns once the lock is free again
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace korvana::testing {

class FolderLockHolder {
public:
    explicit FolderLockHolder(const std::filesystem::path& folder)
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0)
            return;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        const std::string path = folder.string();
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only plain system calls here: the parent may have other threads.
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            char answer = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            (void)!::write(fromChild[1], &answer, 1);
            (void)!::read(toChild[0], &answer, 1);  // returns when the parent closes its end
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        if (m_pid < 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return;
        }
        m_release = toChild[1];
        char answer = 'n';
        m_locked = ::read(fromChild[0], &answer, 1) == 1 && answer == 'y';
        ::close(fromChild[0]);
    }
    ~FolderLockHolder() { release(); }
    FolderLockHolder(const FolderLockHolder&) = delete;
    FolderLockHolder& operator=(const FolderLockHolder&) = delete;

    bool locked() const { return m_locked; }
    // Ends the holder; the lock goes with it.
    void release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

}  // namespace korvana::testing
