// SPDX-License-Identifier: GPL-3.0-or-later
//
// Changing a plan's speaker layout as the Plan panel does it: a plan placed by the recommended
// layout stays so (the new layout's own placement follows by itself); a plan with speakers of
// its own keeps the positions of the roles both layouts share, places the new layout's other
// roles where the recommended layout would, and drops the roles the new layout does not have.
// The speakers stay in role order.
//
//   planner::Plan changed = withSpeakerLayout(plan, planner::SpeakerLayout::Layout5_1_2);
//   // custom 7.1.4 -> custom 5.1.2: FL C FR SL SR where they were, TML TMR recommended
#pragma once

#include "planner/plan.h"
#include "planner/report.h"

#include <QString>
#include <QStringList>

namespace cinequill {

planner::Plan withSpeakerLayout(const planner::Plan& plan, planner::SpeakerLayout layout);

// The seven layouts' names in their order, "5.1" … "9.1.6".
QStringList speakerLayoutNames();
QString speakerLayoutName(planner::SpeakerLayout layout);

// Each speaker of the seat that is not ok, and why, as the text report says it:
// "TRL blocked by row 1, seat 2's head", "C behind the opaque screen", "SL out of its range".
QStringList speakerTroubles(const planner::SeatReport& seat);

}  // namespace cinequill
