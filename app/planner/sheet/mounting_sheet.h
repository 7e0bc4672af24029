// SPDX-License-Identifier: GPL-3.0-or-later
//
// The mounting sheet: a three-page PDF drawn with Cairo. Page 1 a to-scale plan view and
// section of the room, page 2 the tape-measure positions, page 3 the seat-by-seat checks and
// the room modes. All text is real text.
//
//   cinequill::planner::SheetOptions options{LengthUnit::Feet, PaperSize::Letter};
//   if (auto error = cinequill::planner::writeMountingSheet(plan, "sheet.pdf", options)) ...
#pragma once

#include "planner/plan.h"
#include "planner/positions.h"

#include <optional>
#include <string>

namespace cinequill::planner {

enum class PaperSize { A4, Letter };

struct SheetOptions {
    LengthUnit units = LengthUnit::Metres;
    PaperSize paper = PaperSize::A4;
};

// The paper and units the user's locale (LC_PAPER, LC_MEASUREMENT) asks for.
PaperSize localePaper();
LengthUnit localeUnits();

// Writes the sheet of a plan that passed validatePlan to path; nothing on success, otherwise
// why it could not be written.
std::optional<std::string> writeMountingSheet(const Plan& plan, const std::string& path, const SheetOptions& options);

}  // namespace cinequill::planner
