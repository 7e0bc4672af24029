// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths shown in either unit and read back: rounding to the step, the feet-and-inches forms
// a person types, and the same text under a comma-decimal locale.
#include "planner_panel/plan_units.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace cinequill {
namespace {

TEST(PlanUnits, FormatsToTheStepInEitherUnit)
{
    struct Case {
        double metres;
        DisplayUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {3.6576, DisplayUnit::FeetInches, "12' 0\""},
        {3.6576, DisplayUnit::Metres, "3.66 m"},
        {0.3, DisplayUnit::FeetInches, "1' 0\""},       // 11.81 in, to the half inch
        {0.2921, DisplayUnit::FeetInches, "11.5\""},    // under a foot: inches only
        {7.4, DisplayUnit::FeetInches, "24' 3.5\""},    // 291.34 in
        {0.0, DisplayUnit::Metres, "0.00 m"},
        {-0.001, DisplayUnit::Metres, "0.00 m"},        // never "-0.00"
        {-0.3048, DisplayUnit::FeetInches, "-1' 0\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatLength(c.metres, c.unit).toStdString(), c.text) << c.metres;
}

TEST(PlanUnits, ReadsWhatAPersonTypes)
{
    struct Case {
        const char* text;
        DisplayUnit unit;
        std::optional<double> metres;
    };
    const Case cases[] = {
        {"12' 3.5\"", DisplayUnit::Metres, (12 * 12 + 3.5) * 0.0254},
        {"12'", DisplayUnit::Metres, 12 * 0.3048},
        {"147\"", DisplayUnit::Metres, 147 * 0.0254},
        {"12 ft 3 in", DisplayUnit::Metres, 147 * 0.0254},
        {"12\u2032 3\u2033", DisplayUnit::Metres, 147 * 0.0254},
        {"3.66 m", DisplayUnit::FeetInches, 3.66},
        {"366 cm", DisplayUnit::FeetInches, 3.66},
        {"3,66 m", DisplayUnit::FeetInches, 3.66},   // a comma-decimal keyboard
        {"3.5", DisplayUnit::Metres, 3.5},           // bare numbers in the panel's unit
        {"12", DisplayUnit::FeetInches, 12 * 0.3048},
        {"", DisplayUnit::Metres, std::nullopt},
        {"twelve", DisplayUnit::Metres, std::nullopt},
        {"12 m 3", DisplayUnit::Metres, std::nullopt},
        {"'\"", DisplayUnit::Metres, std::nullopt},
        {"1e400", DisplayUnit::Metres, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = parseLength(QString::fromUtf8(c.text), c.unit);
        ASSERT_EQ(parsed.has_value(), c.metres.has_value()) << c.text;
        if (parsed) {
            EXPECT_NEAR(*parsed, *c.metres, 1e-12) << c.text;
        }
    }
}

TEST(PlanUnits, StepsRoundTripAndTextIgnoresTheLocale)
{
    for (const DisplayUnit unit : {DisplayUnit::Metres, DisplayUnit::FeetInches}) {
        for (const double metres : {0.0, 0.385174, 3.6576, 7.4, 12.25}) {
            const int steps = lengthToSteps(metres, unit);
            EXPECT_LE(std::abs(stepsToLength(steps, unit) - metres), lengthStepMetres(unit) / 2 + 1e-12);
            // What is shown reads back as the same number of steps.
            const auto back = parseLength(formatLength(metres, unit), unit);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(lengthToSteps(*back, unit), steps) << metres;
        }
    }
    EXPECT_EQ(lengthToSteps(3.6576, DisplayUnit::FeetInches), 288);  // 144 inches exactly

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatLength(3.6576, DisplayUnit::Metres), QStringLiteral("3.66 m"));
    EXPECT_EQ(formatNumber(1234.5, 1), QStringLiteral("1234.5"));
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(defaultDisplayUnit(QLocale(QLocale::German, QLocale::Germany)), DisplayUnit::Metres);
    EXPECT_EQ(defaultDisplayUnit(QLocale(QLocale::English, QLocale::UnitedStates)), DisplayUnit::FeetInches);
}

}  // namespace
}  // namespace cinequill
