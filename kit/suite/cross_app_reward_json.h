// SPDX-License-Identifier: GPL-3.0-or-later
//
// JSON forms of the reward records, with the field names as keys and products as their raw
// values (kept apart from cross_app_reward.h so that Qt's moc, which reads the headers of our
// QObjects, never has to parse the JSON writer).
//
//   korvana::writeCanonicalJson(korvana::toJson(snapshot.rewards.front()));
#pragma once

#include "core/canonical_json.h"
#include "suite/cross_app_reward.h"

namespace korvana {

JsonValue toJson(const CrossAppReward& reward);
JsonValue toJson(const CrossAppDiscoveryCard& card);

}  // namespace korvana
