// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana: the suite kit from the command line (share codes, replays, reels, foley, sync, ...).
#include "command.h"

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

void printUsage(std::FILE* out)
{
    std::fprintf(out, "usage: korvana <command> [arguments]\n       korvana --help | --version\n\ncommands:\n");
    for (const auto& c : korvana::cli::commands())
        std::fprintf(out, "  %-48.*s %.*s\n", int(c.usage.size()), c.usage.data(), int(c.summary.size()),
                     c.summary.data());
    std::fprintf(out, "\n'korvana <command> --help' tells more about one command.\n");
}

}  // namespace

int main(int argc, char* argv[])
{
    // Some commands (live sync, catalog refresh) run Qt's event loop.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvana"));
    // QCoreApplication adopted the user's locale; what the commands print is read by scripts
    // and must write numbers with a "." in every locale.
    std::setlocale(LC_NUMERIC, "C");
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
    for (const auto& c : korvana::cli::commands()) {
        if (c.name == name)
            return c.run(korvana::cli::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "korvana: unknown command '%s'\n\n", name.c_str());
    printUsage(stderr);
    return 2;
}
