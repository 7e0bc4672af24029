// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small helpers shared by the command files: options given as "--name VALUE" or
// "--name=VALUE" ("--" ends the options), reading a file or stdin ("-") up to a cap, writing a
// file or stdout.
//
//   auto opts = korvana::cli::parseOptions(args, {"--date", "--salt"});
//   if (!opts) return 2;                      // an unknown option or a missing value
//   opts->value("--date");                    // optional<string>
//   opts->positional;                         // the other words, in order
#pragma once

#include "command.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvana::cli {

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    std::optional<std::string> value(const std::string& name) const;
};

// Nothing (after a message on stderr) for an option not in known or one without its value.
// A lone "-" is a positional word (stdin); every word after "--" is positional.
std::optional<Options> parseOptions(const Args& args, const std::set<std::string>& known, const char* command);

// What a command reads at most, and what it is called in the message when there is more.
struct InputCap {
    std::size_t maxBytes;
    const char* what;  // "a blueprint document"
};
inline constexpr InputCap kShareCodeCap{64 * 1024, "a share code"};
inline constexpr InputCap kBlueprintCap{1024 * 1024, "a blueprint document"};
inline constexpr InputCap kPlanCap{1024 * 1024, "a room plan"};

// The whole content of path, or of stdin for "-" (or an empty path); nothing, after a message
// naming the path, when it cannot be opened, is a directory or holds more than cap.maxBytes.
// Reading stops at the cap, so an endless input (/dev/zero, a pipe) ends too.
std::optional<std::string> readInput(const std::string& path, InputCap cap, const char* command);

// data written to path, replacing it, or to stdout for "-" (or an empty path); false, after a
// message naming the path, when it cannot be created or written in full (a missing folder, no
// permission, a full disk).
bool writeOutput(const std::string& path, std::string_view data, const char* command);

}  // namespace korvana::cli
