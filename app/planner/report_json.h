// SPDX-License-Identifier: GPL-3.0-or-later
//
// The report as JSON: the canonical writer's bytes (keys in code point order, doubles in their
// shortest round-trip digits, null for a check that does not apply).
#pragma once

#include "core/canonical_json.h"
#include "planner/report.h"

#include <optional>
#include <string>

namespace cinequill::planner {

korvana::JsonValue reportToJson(const PlanReport& report);
// Nothing when a number is not finite (a plan validatePlan refused).
std::optional<std::string> writeReportJson(const PlanReport& report);

}  // namespace cinequill::planner
