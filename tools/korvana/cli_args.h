// SPDX-License-Identifier: GPL-3.0-or-later
//
// Small helpers shared by the command files: options given as "--name VALUE" or
// "--name=VALUE", reading a file or stdin ("-") whole.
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
#include <vector>

namespace korvana::cli {

struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    std::optional<std::string> value(const std::string& name) const;
};

// Nothing (after a message on stderr) for an option not in known or one without its value.
// A lone "-" is a positional word (stdin).
std::optional<Options> parseOptions(const Args& args, const std::set<std::string>& known, const char* command);

// The whole content of path, or of stdin for "-"; nothing (after a message) when unreadable.
std::optional<std::string> readInput(const std::string& path, const char* command);

}  // namespace korvana::cli
