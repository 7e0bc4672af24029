// SPDX-License-Identifier: GPL-3.0-or-later
//
// The bass as the report's `bass` key, in the canonical writer's numbers:
//
//   {"frequenciesHz":[20,...],"seats":[{"row":1,"seat":1,"levelsDb":[...]},...],
//    "mlpLevelsDb":[...],"spatialStdDb":4.36,"maxMinusMinDb":9.47,"meanLevelDb":-1.45,
//    "mlpDeviationDb":4.73,
//    "configurations":[{"name":"1 front-left corner","subwoofers":[{"xM":0.25,...}],...}],
//    "suggestions":[{"count":1,"subwoofers":[...],"spatialStdDb":...,"maxMinusMinDb":...,
//                    "meanLevelDb":...}]}
//
// Without a bass (none given) the key is null.
#pragma once

#include "core/canonical_json.h"
#include "planner/bass.h"
#include "planner/report.h"

#include <optional>
#include <string>

namespace cinequill::planner {

korvana::JsonValue bassToJson(const std::optional<BassReport>& bass);
korvana::JsonObject subwooferJson(const PlanSubwoofer& sub);

// The report's JSON with the `bass` key; nothing when a number is not finite.
std::optional<std::string> writeReportJson(const PlanReport& report, const std::optional<BassReport>& bass);

}  // namespace cinequill::planner
