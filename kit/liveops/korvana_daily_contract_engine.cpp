// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/korvana_daily_contract_engine.h"

#include "core/daily_challenge_seed.h"

namespace korvana {

std::vector<DailyStudioContract> KorvanaDailyContractEngine::contractsForToday(
    std::string_view appRawValue, std::chrono::system_clock::time_point date)
{
    const std::string seedID = KorvanaDailyChallengeSeed::todaySeedID(date);
    const std::uint64_t h = KorvanaDailyChallengeSeed::deterministicHash(seedID, appRawValue);
    const std::uint64_t first = h % kDailyContractTemplates.size();
    std::vector<DailyStudioContract> contracts;
    contracts.reserve(3);
    for (std::uint64_t k = 0; k < 3; ++k) {
        const auto& t = kDailyContractTemplates[(first + k) % kDailyContractTemplates.size()];
        contracts.push_back({seedID + "_" + std::to_string(k), std::string(t.title), t.rewardPoints, seedID, false});
    }
    return contracts;
}

}  // namespace korvana
