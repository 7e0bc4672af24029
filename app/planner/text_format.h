// SPDX-License-Identifier: GPL-3.0-or-later
//
// Numbers in text with a fixed count of decimals, "." whatever the locale, and -0 written 0.
#pragma once

#include <string>

namespace cinequill::planner {

std::string fixed(double value, int decimals);
// fixed() with a "+" in front of positive values.
std::string signedFixed(double value, int decimals);

}  // namespace cinequill::planner
