// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/decimal_text.h"
#include "core/testing/german_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace korvana {
namespace {

TEST(FixedDecimal, RoundsLikePrintfInTheCLocale)
{
    struct Case { double value; int decimals; const char* text; };
    const Case cases[] = {
        {13.4723, 1, "13.5"},
        {12.0, 1, "12.0"},
        {12.25, 1, "12.2"},   // an exact tie goes to the even digit
        {12.75, 1, "12.8"},
        {0.125, 2, "0.12"},
        {2.675, 2, "2.67"},   // just below the tie in binary
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-0.04, 1, "-0.0"},
        {1234567.891, 2, "1234567.89"},  // no digit grouping
        {44.4411, -3, "44"},
        {std::numeric_limits<double>::quiet_NaN(), 1, "nan"},
        {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedDecimal(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    EXPECT_EQ(fixedDecimal(std::numeric_limits<double>::max(), 1).size(), 309u + 2u);
}

TEST(FixedDecimal, AgreesWithPrintfAndIgnoresAGermanLocale)
{
    // Every slider and label value on a fine grid, including all the quarter ties.
    std::vector<std::string> expected;
    for (int k = 0; k <= 20000; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f|%.2f", k / 400.0, k / 800.0);
        expected.emplace_back(text);
    }
    testing::GermanLocale german;
    ASSERT_TRUE(german.ok()) << german.missing();
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale should be in force";
    for (int k = 0; k <= 20000; ++k)
        ASSERT_EQ(fixedDecimal(k / 400.0, 1) + "|" + fixedDecimal(k / 800.0, 2), expected[k]) << k;
}

}  // namespace
}  // namespace korvana
