// SPDX-License-Identifier: GPL-3.0-or-later
//
// Daily studio contracts: three of five templates, picked by the UTC day and the product, so
// every device shows the same three for the same product on the same day.
//
//   auto today = korvana::KorvanaDailyContractEngine::contractsForToday("com.korvana.sonvarapro",
//                                                                      std::chrono::system_clock::now());
//   today[0].id == today[0].seedID + "_0"
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct DailyStudioContract {
    std::string id;
    std::string title;
    std::int64_t rewardPoints = 0;
    std::string seedID;
    bool completed = false;

    bool operator==(const DailyStudioContract&) const = default;
};

struct DailyContractTemplate {
    std::string_view title;
    std::int64_t rewardPoints;
};

inline constexpr std::array<DailyContractTemplate, 5> kDailyContractTemplates{{
    {"Capture a 9:16 vertical 3D showcase reel", 150},
    {"Share a <4 KB 3D blueprint or Cloudflare room link", 120},
    {"Trigger a hands-free offline voice command", 100},
    {"Verify zero layout conflicts & clearances", 140},
    {"Sync a live scene across Mac, iPad, or iCloud", 160},
}};

namespace KorvanaDailyContractEngine {
// Template indices f, f+1, f+2 (mod 5) where f = FNV-1a(day + "|" + appRawValue) mod 5.
std::vector<DailyStudioContract> contractsForToday(std::string_view appRawValue,
                                                   std::chrono::system_clock::time_point date);
}  // namespace KorvanaDailyContractEngine

}  // namespace korvana
