// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana voice: resolve a command phrase offline as the voice director does, and list the
// voice domains with their quick commands.
#include "cli_args.h"
#include "command.h"

#include "core/canonical_json.h"
#include "voice/korvana_voice_intent_parser.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: korvana voice parse PHRASE [--domain D]\n"
    "       korvana voice domains\n"
    "\n"
    "parse resolves PHRASE in domain D (default cinequill) and prints the resolution as JSON:\n"
    "transcript, domain, actionID (\"unknown\" when no keyword matched), slotValue, spokenReply,\n"
    "confidence and parseMs (the time the resolution took, in milliseconds).\n"
    "domains lists every voice domain in its declared order, each followed by its quick commands.\n";

int runParse(const korvana::cli::Args& args)
{
    const auto opts = korvana::cli::parseOptions(args, {"--domain"}, "voice parse");
    if (!opts)
        return 2;
    if (opts->positional.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    auto domain = korvana::VoiceAppDomain::cinequill;
    if (const auto raw = opts->value("--domain")) {
        const auto parsed = korvana::voiceAppDomainFromRawValue(*raw);
        if (!parsed) {
            std::fprintf(stderr, "korvana voice parse: unknown domain '%s' (see 'korvana voice domains')\n",
                         raw->c_str());
            return 2;
        }
        domain = *parsed;
    }
    const auto r = korvana::KorvanaVoiceIntentParser::parse(opts->positional.front(), domain);
    korvana::JsonObject doc;
    doc["transcript"] = r.transcript;
    doc["domain"] = korvana::rawValue(r.domain);
    doc["actionID"] = r.actionID;
    doc["slotValue"] = r.slotValue;
    doc["spokenReply"] = r.spokenReply;
    doc["confidence"] = r.confidence;  // written at its own 32-bit width: 0.94
    doc["parseMs"] = r.parseMs;
    const auto json = korvana::writeCanonicalJson(doc);
    if (!json)
        return 1;
    std::printf("%s\n", json->c_str());
    return 0;
}

int runDomains()
{
    for (korvana::VoiceAppDomain d : korvana::allVoiceAppDomains()) {
        const auto name = korvana::rawValue(d);
        std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
        for (std::string_view phrase : korvana::quickCommands(d))
            std::printf("  %.*s\n", static_cast<int>(phrase.size()), phrase.data());
    }
    return 0;
}

int runVoice(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const korvana::cli::Args rest(args.begin() + 1, args.end());
    if (args.front() == "parse")
        return runParse(rest);
    if (args.front() == "domains" && rest.empty())
        return runDomains();
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

KORVANA_COMMAND(voice, "voice parse PHRASE [--domain D] | voice domains",
                "resolve a voice command phrase offline; list the voice domains", runVoice);
