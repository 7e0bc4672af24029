// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plan's refusals in the words of the panel: the plan's checks say "key: why" in SI units;
// the person reads the name of the field they touched and every length in the unit the panel
// shows, rounded as the panel rounds it.
//
//   describeRefusal(plan, "seating.rowPitchM: row 3's eyes (7.93 m from the screen) are not inside "
//                         "the room (7.4 m long)", QStringLiteral("Rows"), DisplayUnit::FeetInches);
//       // "Rows: row 3's eyes (26' 0\" from the screen) are not inside the room (24' 3.5\" long)"
#pragma once

#include "planner/plan.h"
#include "planner_panel/plan_units.h"

#include <QString>

namespace cinequill {

// `plan` is the plan the refusal is about (its speakers and rows name the list entries of the
// refusal's key); `touched` is the label of the control the person changed. A key that is not
// the touched field's own is named in the text when the reason does not say what it is about.
QString describeRefusal(const planner::Plan& plan, const QString& refusal, const QString& touched, DisplayUnit unit);

// Every "<number> m" of a text as a length in the unit; with `bareLengths`, also the numbers
// that stand for a length of the field without a unit ("not -0.1", "(0 to 6.2)").
QString lengthsInUnit(const QString& text, DisplayUnit unit, bool bareLengths);

}  // namespace cinequill
