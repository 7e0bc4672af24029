// SPDX-License-Identifier: GPL-3.0-or-later
//
// Lengths as the plan panel shows and reads them: metres with centimetre steps, or feet and
// inches with half-inch steps. The plan itself always holds metres; these helpers only turn a
// length into text and steps and back. Every number is written with "." whatever the locale,
// and a typed "," is read as a decimal point too.
//
//   formatLength(3.6576, DisplayUnit::FeetInches);   // "12' 0\""
//   formatLength(3.6576, DisplayUnit::Metres);       // "3.66 m"
//   parseLength("11' 6.5\"", DisplayUnit::Metres);   // 3.5179 (the text's own unit wins)
#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace cinequill {

enum class DisplayUnit { Metres, FeetInches };

inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kMetresPerFoot = 0.3048;

// Metres where the locale measures in metres, feet and inches elsewhere and under the "C"
// locale, which sets none.
DisplayUnit defaultDisplayUnit(const QLocale& locale);

// The size of one spin-box step, in metres: 1 cm, or half an inch.
double lengthStepMetres(DisplayUnit unit);
// The nearest whole number of steps for a length, and the length of a number of steps.
int lengthToSteps(double metres, DisplayUnit unit);
double stepsToLength(int steps, DisplayUnit unit);

// "3.66 m" (two decimals) or "12' 3.5\"" (whole feet, inches to the half inch; under a foot
// just the inches, "11.5\""), rounded to the unit's step.
QString formatLength(double metres, DisplayUnit unit);

// Reads "3.66 m", "366 cm", "12'", "12' 3.5\"", "147\"", "12 ft 3 in", "147 in"; a bare number
// is taken in the panel's unit (metres, or feet). Nothing for anything else, or a value that is
// not finite.
std::optional<double> parseLength(const QString& text, DisplayUnit unit);

// A plain number with a fixed count of decimals, "." as the decimal point.
QString formatNumber(double value, int decimals);

}  // namespace cinequill
