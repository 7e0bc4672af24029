// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana seed: the UTC day identifier of the daily content and, with a salt, its hash.
#include "cli_args.h"
#include "command.h"

#include "core/daily_challenge_seed.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;

constexpr const char* kUsage =
    "usage: korvana seed [--date ISO-8601] [--salt S]\n"
    "\n"
    "Prints the day identifier (yyyy-MM-dd, the UTC calendar day) of now or of --date and,\n"
    "with --salt, the 64-bit FNV-1a hash of day + \"|\" + salt in decimal and hexadecimal.\n"
    "--date takes 2025-03-07, 2025-03-07T23:59:59Z, 2025-03-07T23:59:59.5+02:00 and the like;\n"
    "a time without a zone is taken as UTC.\n";

bool digits(const std::string& s, std::size_t at, std::size_t n, int& out)
{
    if (at + n > s.size())
        return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// The UTC day of an ISO-8601 date or date-time. Whole seconds are enough to find it (a fraction
// never crosses midnight), and they reach far past the year 9999.
std::optional<sys_days> parseIsoDate(const std::string& s)
{
    int y, mo, d;
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
        !digits(s, 8, 2, d))
        return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok())
        return std::nullopt;
    sys_seconds at = sys_days{ymd};
    if (s.size() == 10)
        return floor<days>(at);
    int h, mi, sec = 0;
    if ((s[10] != 'T' && s[10] != 't' && s[10] != ' ') || !digits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' ||
        !digits(s, 14, 2, mi) || h > 23 || mi > 59)
        return std::nullopt;
    std::size_t i = 16;
    if (i < s.size() && s[i] == ':') {
        if (!digits(s, i + 1, 2, sec) || sec > 60)
            return std::nullopt;
        i += 3;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            const std::size_t start = i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            if (i == start)
                return std::nullopt;
        }
    }
    at += hours{h} + minutes{mi} + seconds{sec};
    if (i == s.size())
        return floor<days>(at);
    if ((s[i] == 'Z' || s[i] == 'z') && i + 1 == s.size())
        return floor<days>(at);
    if (s[i] != '+' && s[i] != '-')
        return std::nullopt;
    const int sign = s[i] == '+' ? 1 : -1;
    int oh, om = 0;
    if (!digits(s, i + 1, 2, oh) || oh > 23)
        return std::nullopt;
    std::size_t j = i + 3;
    if (j < s.size() && s[j] == ':')
        ++j;
    if (j < s.size()) {
        if (!digits(s, j, 2, om) || om > 59 || j + 2 != s.size())
            return std::nullopt;
    }
    // Local time = UTC + offset, so UTC = local - offset.
    return floor<days>(at - sign * (hours{oh} + minutes{om}));
}

int runSeed(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto options = korvana::cli::parseOptions(args, {"--date", "--salt"}, "seed");
    if (!options)
        return 2;
    if (!options->positional.empty()) {
        std::fprintf(stderr, "korvana seed: unexpected '%s'\n\n%s", options->positional[0].c_str(), kUsage);
        return 2;
    }
    std::string seedID = korvana::KorvanaDailyChallengeSeed::todaySeedID(system_clock::now());
    if (const auto date = options->value("--date")) {
        const auto parsed = parseIsoDate(*date);
        if (!parsed) {
            std::fprintf(stderr, "korvana seed: '%s' is not an ISO-8601 date\n", date->c_str());
            return 2;
        }
        seedID = korvana::KorvanaDailyChallengeSeed::seedIDOfDay(*parsed);
    }
    std::printf("seedID: %s\n", seedID.c_str());
    if (const auto salt = options->value("--salt")) {
        const std::uint64_t h = korvana::KorvanaDailyChallengeSeed::deterministicHash(seedID, *salt);
        std::printf("hash: %" PRIu64 "\n", h);
        std::printf("hashHex: %016" PRIx64 "\n", h);
    }
    return 0;
}

}  // namespace

KORVANA_COMMAND(seed, "seed [--date ISO-8601] [--salt S]", "the UTC day id of the daily content and its hash", runSeed);
