// SPDX-License-Identifier: GPL-3.0-or-later
#include "command.h"

#include <algorithm>

namespace korvana::cli {

namespace {
std::vector<Command>& table()
{
    static std::vector<Command> commands;
    return commands;
}
}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command)
{
    auto& t = table();
    t.push_back(command);
    std::sort(t.begin(), t.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& commands()
{
    return table();
}

const Command* findCommand(std::string_view name)
{
    for (const auto& c : table()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

bool wantsHelp(const Args& args)
{
    // Words after "--" are operands, even when they read like options.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end, [](const std::string& a) { return a == "-h" || a == "--help"; });
}

}  // namespace korvana::cli
