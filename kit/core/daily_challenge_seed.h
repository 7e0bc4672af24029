// SPDX-License-Identifier: GPL-3.0-or-later
//
// The UTC day identifier and the stable 64-bit hash that all daily content of the suite (and
// the browser room code) derives from, so every device computes the same values on the same
// UTC day whatever its time zone.
//
//   auto day = KorvanaDailyChallengeSeed::todaySeedID(std::chrono::system_clock::now());  // "2025-03-07"
//   auto h = KorvanaDailyChallengeSeed::deterministicHash(day, "com.korvana.sonvarapro");
//   // h == fnv1a64(day + "|" + "com.korvana.sonvarapro")
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvana {

// 64-bit FNV-1a over bytes, starting from hash (the offset basis by default), so a hash can be
// continued over several pieces.
inline constexpr std::uint64_t kFnv1a64OffsetBasis = 14695981039346656037ull;
inline constexpr std::uint64_t kFnv1a64Prime = 1099511628211ull;
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = kFnv1a64OffsetBasis);

namespace KorvanaDailyChallengeSeed {

// The instant's UTC calendar day as "yyyy-MM-dd" (proleptic Gregorian calendar, the year with
// at least four digits).
std::string todaySeedID(std::chrono::system_clock::time_point date);

// The same for a day given as such; system_clock's nanoseconds end in 2262, days do not.
std::string seedIDOfDay(std::chrono::sys_days day);

// FNV-1a 64 of the UTF-8 bytes of seedID + "|" + salt.
std::uint64_t deterministicHash(std::string_view seedID, std::string_view salt);

}  // namespace KorvanaDailyChallengeSeed

}  // namespace korvana
