// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report_text.h"

namespace cinequill::planner {

std::string reportText(const Plan&, const PlanReport&)
{
    return "(not yet)\n";  // STUB: replaced by the table writer
}

}  // namespace cinequill::planner
