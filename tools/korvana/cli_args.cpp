// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_args.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace korvana::cli {

std::optional<std::string> Options::value(const std::string& name) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::optional<Options> parseOptions(const Args& args, const std::set<std::string>& known, const char* command)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.size() < 2 || word[0] != '-' || word == "--") {
            options.positional.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> value;
        if (const auto eq = word.find('='); eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        if (!known.count(name)) {
            std::fprintf(stderr, "korvana %s: unknown option '%s'\n", command, name.c_str());
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "korvana %s: option '%s' needs a value\n", command, name.c_str());
                return std::nullopt;
            }
            value = args[++i];
        }
        options.values[name] = *value;
    }
    return options;
}

std::optional<std::string> readInput(const std::string& path, const char* command)
{
    if (path == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        return all.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "korvana %s: cannot read '%s': %s\n", command, path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace korvana::cli
