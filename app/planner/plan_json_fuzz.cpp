// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a plan: refused with a message, or read into a plan whose report, report JSON,
// report text and position tables are made without a crash, and whose written plan reads back
// equal.
#include "planner/plan_json.h"
#include "planner/positions.h"
#include "planner/report.h"
#include "planner/report_json.h"
#include "planner/report_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace cinequill::planner;
    const auto result = readPlanJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.plan) {
        if (result.error.empty())
            std::abort();
        return 0;
    }
    const PlanReport report = computeReport(*result.plan);
    (void)writeReportJson(report);
    (void)reportText(*result.plan, report);
    (void)mountingPositionsCsv(*result.plan, LengthUnit::Feet);
    (void)mountingPositionsCsv(*result.plan, LengthUnit::Metres);
    const auto written = writePlanJson(*result.plan);
    if (!written || readPlanJson(*written).plan != result.plan)
        std::abort();
    return 0;
}
