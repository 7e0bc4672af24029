// SPDX-License-Identifier: GPL-3.0-or-later
//
// A fresh, empty directory under the system's temporary folder, removed with everything in it
// when the object goes. Declare it before the stores that live in it, so they close first.
//
//   korvana::testing::ScratchDirectory m_dir{"korvana-ledger"};
//   KorvanaLocalDefaultsStore store(m_dir.path() / "defaults.sqlite3");
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvana::testing {

class ScratchDirectory {
public:
    // Throws std::runtime_error when the directory cannot be made.
    explicit ScratchDirectory(std::string_view prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch directory " + pattern);
        m_path = pattern;
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

}  // namespace korvana::testing
