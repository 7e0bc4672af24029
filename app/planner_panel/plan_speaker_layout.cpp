// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_speaker_layout.h"

#include "planner/report_verdict.h"

#include <algorithm>

namespace cinequill {

planner::Plan withSpeakerLayout(const planner::Plan& plan, planner::SpeakerLayout layout)
{
    // A plan without speakers of its own only takes the new layout, and its placement is left to
    // the recommended one.
    planner::Plan changed = plan;
    changed.speakerLayout = layout;
    if (plan.speakers.empty())
        return changed;
    // Where the new layout's roles would stand, for those the plan does not place yet.
    planner::Plan recommended = changed;
    // The copy's speakers are cleared before recommendedLayout is asked for the new layout's
    // positions.
    recommended.speakers.clear();
    const std::vector<planner::PlanSpeaker> placed = planner::recommendedLayout(recommended);
    changed.speakers.clear();
    // Walking the new layout's roles keeps the result in role order and drops the old roles it
    // lacks. The plan's own speaker wins over the recommended one, and a role found in neither
    // list is left out.
    for (const planner::SpeakerRole role : planner::layoutRoles(layout)) {
        const auto own = std::find_if(plan.speakers.begin(), plan.speakers.end(),
                                      [role](const planner::PlanSpeaker& speaker) { return speaker.role == role; });
        if (own != plan.speakers.end()) {
            changed.speakers.push_back(*own);
            continue;
        }
        const auto fresh = std::find_if(placed.begin(), placed.end(),
                                        [role](const planner::PlanSpeaker& speaker) { return speaker.role == role; });
        if (fresh != placed.end())
            changed.speakers.push_back(*fresh);
    }
    return changed;
}

QString speakerLayoutName(planner::SpeakerLayout layout)
{
    const std::string_view name = planner::layoutName(layout);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QStringList speakerLayoutNames()
{
    QStringList names;
    for (const planner::SpeakerLayout layout : planner::kSpeakerLayouts)
        names.append(speakerLayoutName(layout));
    return names;
}

QStringList speakerTroubles(const planner::SeatReport& seat)
{
    QStringList troubles;
    for (const planner::SeatSpeakerReport& speaker : seat.speakers) {
        if (speaker.ok)
            continue;
        // Each entry is the role name, a space and the reason. The list is empty when every
        // speaker is ok.
        const std::string_view role = planner::roleName(speaker.role);
        troubles.append(QString::fromLatin1(role.data(), static_cast<qsizetype>(role.size())) + QLatin1Char(' ') +
                        QString::fromStdString(planner::speakerTrouble(speaker)));
    }
    return troubles;
}

}  // namespace cinequill
