// SPDX-License-Identifier: GPL-3.0-or-later
//
// Runs a Python 3 script for tests that cross-check our codecs against Python's own zlib,
// hashlib and base64: the script gets input on stdin and args in sys.argv[1:]; the result is
// its stdout, or nothing when it failed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvana {

inline std::optional<std::string> runPython(const std::string& script, const std::string& input,
                                            const std::vector<std::string>& args)
{
    char dirTemplate[] = "/tmp/korvana-py.XXXXXX";
    if (!mkdtemp(dirTemplate))
        return std::nullopt;
    const std::filesystem::path dir = dirTemplate;
    std::ofstream(dir / "script.py") << script;
    std::ofstream(dir / "input", std::ios::binary) << input;
    std::string command = "python3 '" + (dir / "script.py").string() + "'";
    for (const auto& a : args)
        command += " '" + a + "'";  // tests pass plain words only
    command += " < '" + (dir / "input").string() + "' > '" + (dir / "output").string() + "'";
    const int status = std::system(command.c_str());
    std::ostringstream output;
    output << std::ifstream(dir / "output", std::ios::binary).rdbuf();
    std::filesystem::remove_all(dir);
    if (status != 0)
        return std::nullopt;
    return output.str();
}

}  // namespace korvana
