// SPDX-License-Identifier: GPL-3.0-or-later
// Reading files someone else may have put there: only regular files, only up to the size
// given, never waiting on the open; inside a folder, nothing that leads out of it.
#include "core/regular_file.h"

#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvana {
namespace {

namespace fs = std::filesystem;

TEST(RegularFile, ReadsOnlyRegularFilesUpToTheSizeGiven)
{
    testing::ScratchDirectory dir{"regular-file"};
    std::ofstream(dir / "plan.json") << "{\"rows\":2}";
    std::ofstream(dir / "empty.json");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::ofstream(dir / "sparse");
    ASSERT_EQ(::truncate((dir / "sparse").c_str(), off_t{1} << 40), 0);  // a terabyte, no disk
    fs::create_symlink("plan.json", dir / "link.json");

    struct Case {
        std::string path;
        std::optional<std::string> bytes;
        const char* error;
    };
    const Case cases[] = {
        {(dir / "plan.json").string(), "{\"rows\":2}", ""},
        {(dir / "link.json").string(), "{\"rows\":2}", ""},
        {(dir / "empty.json").string(), "", ""},
        {(dir / "pipe").string(), std::nullopt, "is a FIFO, not a regular file"},
        {"/dev/zero", std::nullopt, "is a device, not a regular file"},
        {dir.path().string(), std::nullopt, "is a folder, not a regular file"},
        {(dir / "sparse").string(), std::nullopt, "is larger than 1 MiB"},
        {(dir / "missing").string(), std::nullopt, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const RegularFileRead read = readRegularFile(c.path, 1 << 20);
        EXPECT_EQ(read.bytes, c.bytes) << c.path;
        EXPECT_EQ(read.error, c.error) << c.path;
    }
    EXPECT_TRUE(readRegularFile((dir / "missing").string(), 1).missing);
    EXPECT_EQ(readRegularFile((dir / "plan.json").string(), 5).error, "is larger than 5 bytes");
    // A file that says its size is 0 and is not empty (as under /proc) is read to its end.
    const RegularFileRead status = readRegularFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status.bytes) << status.error;
    EXPECT_NE(status.bytes->find("Name:"), std::string::npos);
}

TEST(RegularFile, InsideAFolderNothingLeadsOut)
{
    testing::ScratchDirectory dir{"regular-file-in"};
    const fs::path folder = dir / "models";
    fs::create_directories(folder / "sub");
    std::ofstream(dir / "outside.bin") << "outside";
    std::ofstream(folder / "inside.bin") << "inside";
    fs::create_symlink("inside.bin", folder / "in-link");
    fs::create_symlink("../outside.bin", folder / "out-link");
    fs::create_symlink(dir.path(), folder / "sub" / "up");
    struct Case {
        std::string relative;
        const char* readsAs;  // nullptr: refused as outside the folder
    };
    const Case cases[] = {
        {"inside.bin", "inside"},
        {"in-link", "inside"},
        {"sub/../inside.bin", "inside"},
        {"./inside.bin", "inside"},
        {"../outside.bin", nullptr},
        {"sub/../../outside.bin", nullptr},
        {"out-link", nullptr},
        {"sub/up/outside.bin", nullptr},
        {(dir / "outside.bin").string(), nullptr},
        {".", nullptr},
    };
    for (const Case& c : cases) {
        const RegularFileRead read = readRegularFileIn(folder.string(), c.relative, 1 << 20);
        if (c.readsAs) {
            EXPECT_EQ(read.bytes, c.readsAs) << c.relative << ": " << read.error;
        } else {
            EXPECT_FALSE(read.bytes) << c.relative;
            EXPECT_EQ(read.error, "is outside its folder") << c.relative;
        }
    }
}

}  // namespace
}  // namespace korvana
