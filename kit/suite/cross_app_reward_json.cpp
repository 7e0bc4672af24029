// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/cross_app_reward_json.h"

namespace korvana {

JsonValue toJson(const CrossAppReward& r)
{
    JsonObject o;
    o["id"] = r.id;
    o["sourceApp"] = rawValue(r.sourceApp);
    o["targetApp"] = rawValue(r.targetApp);
    o["milestoneKey"] = r.milestoneKey;
    o["rewardTitle"] = r.rewardTitle;
    o["requirementText"] = r.requirementText;
    o["isUnlocked"] = r.isUnlocked;
    return o;
}

JsonValue toJson(const CrossAppDiscoveryCard& c)
{
    JsonObject o;
    o["id"] = c.id;
    o["app"] = rawValue(c.app);
    o["perkSubtitle"] = c.perkSubtitle;
    o["appStoreURL"] = c.appStoreURL;
    o["usesIDFA"] = c.usesIDFA;
    return o;
}

}  // namespace korvana
