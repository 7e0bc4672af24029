// SPDX-License-Identifier: GPL-3.0-or-later
//
// The report as a readable table: the verdict first (what passes and fails for the room and
// each row, and the change that fixes a failure where one is known), then the room's summary
// and one block per seat, each check with ✓ or ✗ and the standard it follows. Numbers are
// written with "." whatever the locale, and never rounded across the bound they are judged by.
#pragma once

#include "planner/report.h"

#include <string>

namespace cinequill::planner {

std::string reportText(const Plan& plan, const PlanReport& report);

}  // namespace cinequill::planner
