// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/replacing_file.h"

#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvana {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Sets the process's umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

class ReplacingFileTest : public ::testing::Test {
protected:
    testing::ScratchDirectory m_dir{"korvana-replacing"};
};

TEST_F(ReplacingFileTest, ReplacedFileKeepsItsModeAndANewOneFollowsTheUmask)
{
    struct Case {
        const char* name;
        mode_t umask;
        int before;  // -1: no file there yet
        mode_t after;
    };
    const Case cases[] = {
        {"new.pdf", 022, -1, 0644},
        {"new-private.pdf", 077, -1, 0600},
        {"private.pdf", 022, 0600, 0600},
        {"group.pdf", 077, 0664, 0664},  // the umask takes nothing from a replaced file
        {"script.sh", 022, 04755, 04755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Umask mask(c.umask);
        const fs::path path = m_dir / c.name;
        if (c.before >= 0) {
            put(path, "old content");
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.before)), 0);
        }
        ReplacingFile file(path.string());
        ASSERT_TRUE(file.isOpen()) << file.error();
        // Until the commit the target is what it was.
        EXPECT_EQ(fs::exists(path), c.before >= 0);
        ASSERT_TRUE(file.write("new "));
        ASSERT_TRUE(file.write("content"));
        ASSERT_TRUE(file.commit()) << file.error();
        EXPECT_EQ(contents(path), "new content");
        EXPECT_EQ(modeOf(path), c.after);
    }
    EXPECT_EQ(namesIn(m_dir.path()),
              (std::set<std::string>{"new.pdf", "new-private.pdf", "private.pdf", "group.pdf", "script.sh"}));
}

TEST_F(ReplacingFileTest, WhatIsNotARegularFileIsRefusedAndLeftAlone)
{
    const fs::path fifo = m_dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = m_dir / "folder";
    fs::create_directory(folder);
    const fs::path dangling = m_dir / "dangling.pdf";
    fs::create_symlink(m_dir / "nowhere" / "x.pdf", dangling);
    struct Case {
        fs::path path;
        std::string error;
    };
    std::vector<Case> cases = {
        {fifo, fifo.string() + ": is a FIFO, not a regular file"},
        {folder, folder.string() + ": is a folder, not a regular file"},
        {dangling, dangling.string() + ": is a link to a missing file"},
        {m_dir / "no" / "such.pdf", (m_dir / "no" / "such.pdf").string() + ": " + std::strerror(ENOENT)},
        {"", "no file name given"},
    };
    // A device node of our own (root may make one), never a system one: a writer that wrongly
    // opened it must not touch the machine.
    const fs::path device = m_dir / "full";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        cases.push_back({device, device.string() + ": is a device, not a regular file"});
    else
        cases.push_back({"/dev/null", "/dev/null: is a device, not a regular file"});
    const auto before = namesIn(m_dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        ReplacingFile file(c.path.string());
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.write("x"));
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(namesIn(m_dir.path()), before);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ReplacingFileTest, ALinkStaysALinkToTheReplacedFile)
{
    const fs::path real = m_dir / "real.pdf";
    const fs::path link = m_dir / "link.pdf";
    put(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);
    ReplacingFile file(link.string());
    ASSERT_TRUE(file.isOpen()) << file.error();
    EXPECT_EQ(file.target(), fs::canonical(real).string());
    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(link), "new");
    EXPECT_EQ(modeOf(real), 0640u);
}

TEST_F(ReplacingFileTest, GivingUpLeavesTheTargetAndNoHiddenFile)
{
    const fs::path path = m_dir / "sheet.pdf";
    put(path, "the user's earlier sheet");
    {
        ReplacingFile file(path.string());
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("half a sheet"));
        EXPECT_TRUE(fs::exists(file.temporaryPath()));
        EXPECT_EQ(fs::path(file.temporaryPath()).parent_path(), m_dir.path());
    }  // destroyed without a commit
    {
        ReplacingFile file(path.string());
        ASSERT_TRUE(file.write("half a sheet"));
        file.fail("the drawing stopped");
        EXPECT_EQ(file.error(), path.string() + ": the drawing stopped");
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(contents(path), "the user's earlier sheet");
    EXPECT_EQ(namesIn(m_dir.path()), (std::set<std::string>{"sheet.pdf"}));
}

}  // namespace
}  // namespace korvana
