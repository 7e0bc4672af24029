// SPDX-License-Identifier: GPL-3.0-or-later
//
// The command table of the `korvana` tool. A command file registers itself:
//
//   static int runSeed(const korvana::cli::Args& args) { ... return 0; }
//   KORVANA_COMMAND(seed, "seed [--date ISO-8601] [--salt S]", "the UTC day id and its hash", runSeed);
//
// args holds the words after the command name. A command prints its own usage for --help,
// writes results to stdout and problems to stderr, and returns the process exit status
// (0 success, 1 failure of the operation, 2 wrong usage).
//
// Each command is a program of its own, korvana-<name> (korvana_command() in this folder's
// CMakeLists.txt), so that it loads only the libraries it uses; `korvana` itself only finds
// the program and hands it the arguments. The program's main is command_main.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvana::cli {

using Args = std::vector<std::string>;
using RunFunction = int (*)(const Args& args);

struct Command {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    RunFunction run;
};

struct CommandRegistrar {
    explicit CommandRegistrar(const Command& command);
};

// The commands registered in this program, sorted by name.
const std::vector<Command>& commands();

// The command called name, or nothing.
const Command* findCommand(std::string_view name);

// True when args ask for help (-h or --help anywhere before a "--").
bool wantsHelp(const Args& args);

}  // namespace korvana::cli

#define KORVANA_COMMAND(id, usage, summary, run) \
    static const ::korvana::cli::CommandRegistrar korvana_command_##id({#id, usage, summary, run})
