// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_units.h"

#include <QRegularExpression>

#include <cmath>

namespace cinequill {

DisplayUnit defaultDisplayUnit(const QLocale& locale)
{
    // The "C" locale is no choice of units: the window keeps its own feet, as its sliders do.
    if (locale.language() == QLocale::C)
        return DisplayUnit::FeetInches;
    // Anything but the metric system, such as US or UK imperial, gives feet and inches.
    return locale.measurementSystem() == QLocale::MetricSystem ? DisplayUnit::Metres : DisplayUnit::FeetInches;
}

double lengthStepMetres(DisplayUnit unit)
{
    // This is one slider step: a centimetre or half an inch.
    return unit == DisplayUnit::Metres ? 0.01 : kMetresPerInch / 2.0;
}

int lengthToSteps(double metres, DisplayUnit unit)
{
    // Rounds to the nearest whole step, so lengths shown and lengths on a slider agree.
    return static_cast<int>(std::lround(metres / lengthStepMetres(unit)));
}

double stepsToLength(int steps, DisplayUnit unit)
{
    // Half inches are exact in binary; whole centimetres are best as a division by 100.
    if (unit == DisplayUnit::Metres)
        return steps / 100.0;
    return steps * kMetresPerInch / 2.0;
}

QString formatNumber(double value, int decimals)
{
    // QString::number never uses the locale: always ".", never a group separator.
    QString text = QString::number(value, 'f', decimals);
    // A result with no nonzero digit drops its sign, so -0.001 at two decimals gives "0.00" and
    // not "-0.00".
    if (text.startsWith(QLatin1Char('-')) && text.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0)
        text.remove(0, 1);  // no "-0.00"
    return text;
}

QString formatLength(double metres, DisplayUnit unit)
{
    // Rounds to whole steps first. In feet, 24 half inches make a foot, so 24' 3.5" is 583 steps:
    // 583 / 24 = 24 feet, with 7 halves left giving 3 and ".5".
    const int steps = lengthToSteps(metres, unit);
    if (unit == DisplayUnit::Metres)
        return formatNumber(steps / 100.0, 2) + QStringLiteral(" m");
    // The sign is written separately so the absolute value splits cleanly into feet and inches.
    const QString sign = steps < 0 ? QStringLiteral("-") : QString();
    const int halfInches = std::abs(steps);
    const int feet = halfInches / 24;
    const int restHalves = halfInches % 24;
    const QString inches = QString::number(restHalves / 2) + (restHalves % 2 ? QStringLiteral(".5") : QString());
    if (feet == 0)
        return sign + inches + QLatin1Char('"');
    return sign + QString::number(feet) + QStringLiteral("' ") + inches + QLatin1Char('"');
}

std::optional<double> parseLength(const QString& input, DisplayUnit unit)
{
    QString text = input.trimmed();
    // Accepts a comma as the decimal point and the typographic prime and double prime as ' and ".
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.replace(QChar(0x2032), QLatin1Char('\''));  // prime
    text.replace(QChar(0x2033), QLatin1Char('"'));   // double prime
    if (text.isEmpty())
        return std::nullopt;

    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    static const QRegularExpression metric(QStringLiteral("^([+-]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*(m|cm|mm)$"));
    static const QRegularExpression imperial(QStringLiteral(
        "^(?:([+-]?(?:\\d+\\.?\\d*|\\.\\d+))\\s*(?:'|ft))?\\s*(?:((?:\\d+\\.?\\d*|\\.\\d+))\\s*(?:\"|in))?$"));

    double metres = 0.0;
    // A bare number is taken in the panel's unit, metres or feet.
    if (number.match(text).hasMatch()) {
        const double value = text.toDouble();
        metres = unit == DisplayUnit::Metres ? value : value * kMetresPerFoot;
    } else if (const auto m = metric.match(text); m.hasMatch()) {
        const double value = m.captured(1).toDouble();
        const QString suffix = m.captured(2);
        metres = suffix == QLatin1String("m") ? value : suffix == QLatin1String("cm") ? value / 100.0 : value / 1000.0;
    } else if (const auto m = imperial.match(text); m.hasMatch() && (m.hasCaptured(1) || m.hasCaptured(2))) {
        const QString feetText = m.captured(1);
        const bool negative = feetText.startsWith(QLatin1Char('-'));
        const double feet = feetText.isEmpty() ? 0.0 : std::abs(feetText.toDouble());
        const double inches = m.captured(2).isEmpty() ? 0.0 : m.captured(2).toDouble();
        metres = (feet * 12.0 + inches) * kMetresPerInch * (negative ? -1.0 : 1.0);
    } else {
        return std::nullopt;
    }
    // A non-finite result is refused like unreadable input.
    if (!std::isfinite(metres))
        return std::nullopt;
    return metres;
}

}  // namespace cinequill
