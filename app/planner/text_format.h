// SPDX-License-Identifier: GPL-3.0-or-later
//
// Numbers in text with a fixed count of decimals, "." whatever the locale, and -0 written 0.
// A number printed beside a verdict must not read as the other verdict: the *Keeping forms add
// decimals where the fixed count would round a value across the bound it is judged by.
//
//   fixed(0.385174, 3);                                              // "0.385"
//   fixedKeeping(35.99996, 1, [](double a) { return a >= 36; });     // "35.99996", not "36.0"
//   fixedPair(3.1005, 3.0, 2, std::greater<>());                     // {"3.10", "3.00"}
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace cinequill::planner {

std::string fixed(double value, int decimals);
// fixed() with a "+" in front of positive values.
std::string signedFixed(double value, int decimals);

// fixed(value, decimals), or with more decimals (up to 9, then every digit the double holds)
// when fewer would print a number that `keeps` judges otherwise than value itself.
std::string fixedKeeping(double value, int decimals, const std::function<bool(double)>& keeps);
std::string signedFixedKeeping(double value, int decimals, const std::function<bool(double)>& keeps);

// Two numbers with the same decimals, as many as it takes for relation to hold of the printed
// numbers exactly when it holds of the values ("3.10" above "3.00", never "3.00" above "3.00").
std::pair<std::string, std::string> fixedPair(double a, double b, int decimals,
                                              const std::function<bool(double, double)>& relation);

// A value as a person would type it: at most six significant digits ("-1.38", "1e+308"), more
// when six would round it across what keeps judges.
std::string shortNumber(double value, const std::function<bool(double)>& keeps = {});

// value rounded up (down) to `decimals` decimals; a value within a millionth of a step of a
// step is taken to be on it (0.76 stays 0.76 whichever way its binary digits lean).
double roundedUp(double value, int decimals);
double roundedDown(double value, int decimals);

}  // namespace cinequill::planner
