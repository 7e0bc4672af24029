// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_case.h"

#include <gtest/gtest.h>

namespace korvana {
namespace {

TEST(Lowercased, MapsFullUnicode)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"", ""},
        {"R", "r"},
        {"Toggle BLACKOUT 2", "toggle blackout 2"},
        {"ÉCRAN", "écran"},
        {"ΣΟΦΙΑ", "σοφια"},
        {"\xC4\xB0", "i\xCC\x87"},       // capital I with dot above -> i + combining dot
        {"\xE1\xBA\x9E", "\xC3\x9F"},    // capital sharp s -> sharp s
        {"Ω 🎬", "ω 🎬"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowercased(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace korvana
