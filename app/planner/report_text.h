// SPDX-License-Identifier: GPL-3.0-or-later
//
// The report as a readable table: the room's summary, then one block per seat, each check with
// ✓ or ✗ and the standard it follows. Numbers are written with "." whatever the locale.
#pragma once

#include "planner/report.h"

#include <string>

namespace cinequill::planner {

std::string reportText(const Plan& plan, const PlanReport& report);

}  // namespace cinequill::planner
