// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plan's editable values as the panel lists them: each with a key (the plan document's own
// path, "seating.rowPitchM", "seating.risersM.2" for row 2's riser, "speakers.FL.xM",
// "subwoofers.1.gainDb" for the first subwoofer's gain), a label,
// its group, whether it is a length, the spin box's range and decimals, and how to read it from
// and write it into a plan.
//
//   for (const PlanField& field : planFields(plan, "Seating")) ...
//   setFieldValue(plan, "seating.rows", 3);     // false for an unknown key
#pragma once

#include "planner/plan.h"

#include <QString>

#include <optional>
#include <vector>

namespace cinequill {

struct PlanField {
    QString key;
    QString label;
    bool isLength = false;
    double min = 0;
    double max = 0;
    int decimals = 0;  // for values that are not lengths
    QString suffix;    // "in", "lm", "°", …
};

// The groups of fields, in the order the panel shows them: "Room", "Screen & projector",
// "Seating", "Speakers", "Standards".
const std::vector<QString>& planGroups();

// The group's fields for this plan (a riser per row; a position per speaker of a custom layout).
// Besides planGroups(), "Subwoofer 1" up to the plan's count of subwoofers, which the Bass
// group shows.
std::vector<PlanField> planFields(const planner::Plan& plan, const QString& group);

// True for "Subwoofer 1" up to the most subwoofers a plan may hold, whether or not this plan has
// that many: the Bass group's fields for each subwoofer.
bool isSubwooferGroup(const QString& group);

// The field under a key, whatever its group; nothing for a key this plan does not have.
std::optional<PlanField> findField(const planner::Plan& plan, const QString& key);

// The field key for a key as the plan document's checks name it, which counts list entries
// from 0 ("seating.risersM[1]" is row 2's riser "seating.risersM.2", "speakers[3].xM" the
// fourth speaker's "speakers.SL.xM"); other keys are field keys already.
QString fieldKeyOfPlanKey(const planner::Plan& plan, const QString& planKey);

std::optional<double> fieldValue(const planner::Plan& plan, const QString& key);
// Writes the value into the plan (whole numbers rounded for counts); false for an unknown key.
// The plan may be invalid afterwards: validating is the caller's job.
bool setFieldValue(planner::Plan& plan, const QString& key, double value);

}  // namespace cinequill
