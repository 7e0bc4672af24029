// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/decimal_text.h"

#include <algorithm>
#include <charconv>

namespace korvana {

std::string fixedDecimal(double value, int decimals)
{
    decimals = std::max(decimals, 0);
    // std::to_chars never consults the locale and rounds like printf in the C locale. The
    // largest double has 309 integer digits; add the sign, the point and the decimals.
    std::string text(312 + static_cast<std::size_t>(decimals), '\0');
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

}  // namespace korvana
