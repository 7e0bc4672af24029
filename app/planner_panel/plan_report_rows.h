// SPDX-License-Identifier: GPL-3.0-or-later
//
// The report turned into the Plan panel's rows: one per seat with its checks and a sentence a
// screen reader reads for the whole row, one per seating row with its riser and the riser it
// needs, and the room's summary. Numbers are written with "." in every locale; lengths in the
// panel's unit (centimetres or inches for the small ones).
//
//   seatCheckRows(plan, report, DisplayUnit::Metres)[0].toMap()["sentence"]
//       // "Row 1, seat 1: viewing angle 38.12°, THX band yes, SMPTE yes, …"
#pragma once

#include "planner/plan.h"
#include "planner/report.h"
#include "planner_panel/plan_units.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace cinequill {

// {row, seat, title, angle, marks: [{label, state: "ok" | "fail" | "none"}], speakers, troubles,
// sentence}; troubles names each speaker that is not ok and why ("TRL blocked by row 1, seat
// 2's head; C behind the opaque screen"), "" when every one is.
QVariantList seatCheckRows(const planner::Plan& plan, const planner::PlanReport& report, DisplayUnit unit);
// {row, text, sentence, riserM, neededM (or null), neededText, enough, canUse}
QVariantList riserRows(const planner::PlanReport& report, DisplayUnit unit);
// {label, value, state: "ok" | "fail" | ""}
QVariantList summaryRows(const planner::Plan& plan, const planner::PlanReport& report, DisplayUnit unit);

// How far behind a row's eyes the row reaches: its seats' backs (the drawings draw a seat
// min(row pitch × 0.7, 0.9 m) deep, 70 % of it behind the eyes) or the reclined eyes, which
// move back by reclineShiftM, whichever is further.
double rowReachBehindEyesM(const planner::Plan& plan);
// The last row that reaches past the back wall and by how much, or nothing: the plan only
// refuses eyes past the wall, the seat behind them can still be.
std::optional<std::pair<int, double>> rowPastBackWall(const planner::Plan& plan);

// A small length to the millimetre or the hundredth of an inch: "38.5 cm", "15.16 in".
QString formatSmallLength(double metres, DisplayUnit unit);
// "30.47°"
QString formatDegrees(double degrees);

}  // namespace cinequill
