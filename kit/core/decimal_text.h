// SPDX-License-Identifier: GPL-3.0-or-later
//
// Numbers in the texts the user reads (banners, labels, notes, summaries, toasts) are written
// the same whatever the locale: "." as the decimal point, no digit grouping, and rounded the
// way printf's "%.Nf" rounds in the C locale (the exact binary value, ties to even, so 12.25
// gives "12.2"). Neither printf (which follows LC_NUMERIC once an application has called
// setlocale) nor Qt's and JavaScript's formatters (which round ties away from zero) do both.
//
//   korvana::fixedDecimal(13.4723, 1)   // "13.5"
//   korvana::fixedDecimal(0.125, 2)     // "0.12"
#pragma once

#include <string>

namespace korvana {

// `decimals` below 0 counts as 0; "nan", "inf" and "-inf" for values that are not finite.
std::string fixedDecimal(double value, int decimals);

}  // namespace korvana
