// SPDX-License-Identifier: GPL-3.0-or-later
//
// The mounting sheet: a four-page PDF drawn with Cairo. Page 1 a to-scale plan view and
// section of the room, page 2 the tape-measure positions, page 3 the seat-by-seat checks and
// the room modes, page 4 the bass at every seat. All text is real text.
//
// Writing replaces the file at the path only once the sheet is complete: until then, and when
// anything fails, the export is stopped or the process is killed, the file there is as it was
// (a replaced file keeps its permissions). A folder, device or FIFO at the path is refused.
// writeMountingSheet may run on any thread, several at once; each call draws on surfaces of its
// own and only reads the plan.
//
//   cinequill::planner::SheetOptions options{LengthUnit::Feet, PaperSize::Letter};
//   if (auto error = cinequill::planner::writeMountingSheet(plan, "sheet.pdf", options))
//       ...   // "sheet.pdf: Permission denied"
#pragma once

#include "planner/plan.h"
#include "planner/positions.h"

#include <functional>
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

// Called after each page is drawn with the pages done and the page count; returning false
// stops the export (the file at the path stays as it was).
using SheetProgress = std::function<bool(int pagesDone, int pageCount)>;

// Writes the sheet of a plan to path; nothing on success, otherwise why not, naming the path
// ("sheet.pdf: No space left on device") or the plan's refusal.
std::optional<std::string> writeMountingSheet(const Plan& plan, const std::string& path, const SheetOptions& options,
                                              const SheetProgress& progress = {});

}  // namespace cinequill::planner
