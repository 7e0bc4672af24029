// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana: the suite kit from the command line (share codes, replays, reels, foley, sync, ...).
//
// Each command is a program of its own, korvana-<name>, in the folder KORVANA_PROGRAM_DIR
// names relative to this program's own (<prefix>/libexec/korvana/ once installed): this
// program finds it and replaces itself with it, so a command loads only the libraries it
// uses (a share code needs no video encoder). The list of commands with their usage and
// summary is built in (korvana_programs.inc, written by the build from the programs
// themselves), so --help starts none of them. This program links no command's code
// (tools/korvana/CMakeLists.txt stops the build if it is given some).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramCommand {
    std::string_view name;
    std::string_view usage;
    std::string_view summary;
    std::string_view program;
};

const std::vector<ProgramCommand>& programCommands()
{
    static const std::vector<ProgramCommand> table = {
#include "korvana_programs.inc"
    };
    return table;
}

const ProgramCommand* findProgramCommand(std::string_view name)
{
    for (const auto& c : programCommands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

void printUsage(std::FILE* out)
{
    std::vector<const ProgramCommand*> lines;
    for (const auto& c : programCommands())
        lines.push_back(&c);
    std::sort(lines.begin(), lines.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    std::fprintf(out, "usage: korvana <command> [arguments]\n       korvana --help | --version\n\ncommands:\n");
    for (const auto* line : lines)
        std::fprintf(out, "  %-48.*s %.*s\n", int(line->usage.size()), line->usage.data(), int(line->summary.size()),
                     line->summary.data());
    std::fprintf(out, "\n'korvana <command> --help' tells more about one command.\n");
}

// The folder of this program's own file (symbolic links followed), or "" when it cannot be told.
std::string ownFolder(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self;
    if (n > 0) {
        self.assign(path, static_cast<std::size_t>(n));
    } else if (argv0 && std::strchr(argv0, '/')) {
        char resolved[PATH_MAX];
        if (::realpath(argv0, resolved))
            self = resolved;
    }
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

int runProgram(const ProgramCommand& command, int argc, char* argv[])
{
    const std::string folder = ownFolder(argc > 0 ? argv[0] : nullptr);
    if (folder.empty()) {
        std::fprintf(stderr, "korvana: cannot tell where korvana is installed, so cannot find its '%.*s' command\n",
                     int(command.name.size()), command.name.data());
        return 1;
    }
    const std::string program = folder + "/" KORVANA_PROGRAM_DIR "/" + std::string(command.program);
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(program.c_str(), args.data());
    std::fprintf(stderr, "korvana: cannot run the '%.*s' command: %s: %s\n", int(command.name.size()),
                 command.name.data(), program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    if (name == "-v" || name == "--version") {
        std::printf("korvana %s\n", KORVANA_VERSION);
        return 0;
    }
    if (const auto* c = findProgramCommand(name))
        return runProgram(*c, argc, argv);
    std::fprintf(stderr, "korvana: unknown command '%s'\n\n", name.c_str());
    printUsage(stderr);
    return 2;
}
