// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plan document: JSON with every key optional (a missing key keeps its default), unknown
// keys ignored, written canonically.
//
//   {"schemaVersion":1,"room":{"lengthM":7.4,...},"screen":{...},"projector":{...},
//    "seating":{...,"risersM":[0,0.3]},"standards":{...},"speakerLayout":"7.1.4",
//    "speakers":[{"role":"FL","xM":1,...}],
//    "subwoofers":[{"xM":3.1,"yM":0.25,"zM":0.25,"gainDb":0,"delayMs":0,"polarity":1}]}
//
// A plan written before layouts were chosen has no speakerLayout and reads as 7.1.4, the one
// layout there was.
//
// A value of the wrong type, one that is not finite (1e999 included, which no double holds) or
// one validatePlan refuses makes the whole document refused, with a message naming the key; no
// partly read plan is ever handed out.
#pragma once

#include "planner/plan.h"

#include <optional>
#include <string>
#include <string_view>

namespace cinequill::planner {

inline constexpr int kPlanSchemaVersion = 1;

struct PlanReadResult {
    std::optional<Plan> plan;  // set on success
    std::string error;         // otherwise "seating.rows: must be 1 to 4, not 5"
};

PlanReadResult readPlanJson(std::string_view bytes);

// The canonical JSON of plan (every key written); nothing when a number is not finite.
std::optional<std::string> writePlanJson(const Plan& plan);

}  // namespace cinequill::planner
