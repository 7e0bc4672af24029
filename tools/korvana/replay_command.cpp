// SPDX-License-Identifier: GPL-3.0-or-later
// korvana replay encode|decode: the replay package's compressed form from and to its JSON.
#include "cli_args.h"
#include "command.h"

#include "reel/deterministic_replay_package.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: korvana replay encode [IN.json] [-o OUT]\n"
    "       korvana replay decode [IN] [-o OUT.json]\n"
    "encode reads a replay package as JSON ({\"appID\",\"dailySeedID\",\"createdEpochSec\",\"keyframes\":\n"
    "[{\"tSec\",\"actionTag\",\"valueA\",\"valueB\"}]}) and writes its LZFSE form (under 50,000 bytes);\n"
    "decode does the reverse and writes canonical JSON. Without IN or -o, stdin and stdout are used.\n";

// A package's JSON compresses to under 50,000 bytes; no real one comes near this.
constexpr korvana::cli::InputCap kReplayJsonCap{4 * 1024 * 1024, "a replay package's JSON"};
constexpr korvana::cli::InputCap kReplayPackageCap{korvana::kReplayLimitBytes, "a replay package"};

int runReplay(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty() || (args[0] != "encode" && args[0] != "decode")) {
        std::fprintf(stderr, "korvana replay: expected 'encode' or 'decode'\n%s", kUsage);
        return 2;
    }
    std::string inPath, outPath;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size())
            outPath = args[++i];
        else if (inPath.empty() && (args[i] == "-" || args[i][0] != '-'))
            inPath = args[i];
        else {
            std::fprintf(stderr, "korvana replay: unexpected argument '%s'\n%s", args[i].c_str(), kUsage);
            return 2;
        }
    }
    const char* command = args[0] == "encode" ? "replay encode" : "replay decode";
    const auto input =
        korvana::cli::readInput(inPath, args[0] == "encode" ? kReplayJsonCap : kReplayPackageCap, command);
    if (!input)
        return 1;
    if (args[0] == "encode") {
        const auto package = korvana::parseReplayJson(*input);
        if (!package) {
            std::fprintf(stderr, "korvana replay: not a replay package\n");
            return 1;
        }
        const auto bytes = korvana::encodeReplayUnder50KB(*package);
        if (!bytes) {
            std::fprintf(stderr, "korvana replay: the package does not fit in 50,000 bytes\n");
            return 1;
        }
        return korvana::cli::writeOutput(outPath, {reinterpret_cast<const char*>(bytes->data()), bytes->size()}, command)
                   ? 0
                   : 1;
    }
    const auto package = korvana::decodeReplay({reinterpret_cast<const std::uint8_t*>(input->data()), input->size()});
    if (!package) {
        std::fprintf(stderr, "korvana replay: not a replay package\n");
        return 1;
    }
    std::string json = korvana::replayJson(*package).value_or("");
    json += '\n';
    return korvana::cli::writeOutput(outPath, json, command) ? 0 : 1;
}

}  // namespace

KORVANA_COMMAND(replay, "replay encode|decode [IN] [-o OUT]", "replay package JSON <-> LZFSE bytes", runReplay);
