// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/daily_challenge_seed.h"

#include <cstdio>

namespace korvana {

std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash)
{
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= kFnv1a64Prime;  // unsigned arithmetic wraps modulo 2^64
    }
    return hash;
}

namespace KorvanaDailyChallengeSeed {

std::string todaySeedID(std::chrono::system_clock::time_point date)
{
    // floor, not truncation: an instant before 1970 still belongs to the day it falls in.
    return seedIDOfDay(std::chrono::floor<std::chrono::days>(date));
}

std::string seedIDOfDay(std::chrono::sys_days day)
{
    const std::chrono::year_month_day ymd{day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt)
{
    return fnv1a64(salt, fnv1a64("|", fnv1a64(seedID)));
}

}  // namespace KorvanaDailyChallengeSeed

}  // namespace korvana
