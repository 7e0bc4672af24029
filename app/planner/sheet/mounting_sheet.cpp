// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/mounting_sheet.h"

namespace cinequill::planner {

PaperSize localePaper()
{
    return PaperSize::A4;  // STUB
}

LengthUnit localeUnits()
{
    return LengthUnit::Metres;  // STUB
}

std::optional<std::string> writeMountingSheet(const Plan&, const std::string&, const SheetOptions&)
{
    return std::string("not yet");  // STUB
}

}  // namespace cinequill::planner
