// SPDX-License-Identifier: GPL-3.0-or-later
//
// GoogleTest's main for every test program: the process ends the way the application does,
// without the libraries' static teardown (see core/process_exit.h), since any test that
// touches the store, the scene or the sound may have started Qt Multimedia's sound client.
//
// CTest runs each case as a process of its own, many at once, and every store of the suite
// (local defaults, cloud folder, ledger, profile) lives under XDG_DATA_HOME. So that one case
// never sees another's writes, each process moves into a data folder of its own below the one
// it was given (or below the temporary folder when none was), removed again at the end.
#include "core/process_exit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::filesystem::path ownDataFolder()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else
        base = std::filesystem::temp_directory_path() / "korvana-test-data";
    std::string pattern = (base / "process-XXXXXX").string();
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    if (!mkdtemp(pattern.data()))
        return {};
    ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
    return pattern;
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const std::filesystem::path data = ownDataFolder();
    if (data.empty()) {
        std::fprintf(stderr, "cannot make a data folder for this test process\n");
        korvana::exitWithoutStaticTeardown(1);
    }
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    korvana::exitWithoutStaticTeardown(status);
}
