// SPDX-License-Identifier: GPL-3.0-or-later
//
// main of a command program, korvana-<name>: `korvana <name> ARGS...` runs it as
// `korvana-<name> ARGS...`. The program runs the command its name ends in, or its only one.
//
//   korvana-share decode KV3D-...        # the same as: korvana share decode KV3D-...
//   korvana-share --korvana-describe     # the program's line of the command list that `korvana`
//                                        # is built with (korvana_programs.inc): a C++ initializer
//                                        # {"share", "usage", "summary", "korvana-share"},
#include "command.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kProgramPrefix = "korvana-";

std::string_view baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const korvana::cli::Command* commandOfProgram(const char* argv0)
{
    const auto& all = korvana::cli::commands();
    std::string_view name = baseName(argv0);
    if (name.substr(0, kProgramPrefix.size()) == kProgramPrefix) {
        if (const auto* c = korvana::cli::findCommand(name.substr(kProgramPrefix.size())))
            return c;
    }
    return all.size() == 1 ? &all.front() : nullptr;
}

// text as a C++ string literal. Octal escapes, which end after three digits, so a digit that
// follows is not taken into the escape.
std::string cppLiteral(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + '"';
}

void describe(const char* argv0)
{
    const std::string program(baseName(argv0));
    for (const auto& c : korvana::cli::commands()) {
        const std::string line = "{" + cppLiteral(c.name) + ", " + cppLiteral(c.usage) + ", " + cppLiteral(c.summary) +
                                 ", " + cppLiteral(program) + "},\n";
        std::fputs(line.c_str(), stdout);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    // The user's locale for messages and the measurement and paper of the sheets, as any
    // program has it; numbers are read by scripts and keep their "." in every locale.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    if (argc == 2 && std::strcmp(argv[1], "--korvana-describe") == 0) {
        describe(argv[0]);
        return 0;
    }
    const auto* command = commandOfProgram(argc > 0 ? argv[0] : "");
    if (!command) {
        std::fprintf(stderr, "%s: run it as korvana COMMAND (see korvana --help)\n", argc > 0 ? argv[0] : "korvana");
        return 2;
    }
    return command->run(korvana::cli::Args(argv + (argc > 0 ? 1 : 0), argv + argc));
}
