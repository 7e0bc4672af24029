// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/text_format.h"

#include <charconv>
#include <cmath>

namespace cinequill::planner {

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return "–";
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "–";
    std::string out(text, result.ptr);
    // A value that rounds to zero is written without its sign.
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1);
    return out;
}

std::string signedFixed(double value, int decimals)
{
    std::string out = fixed(value, decimals);
    return out[0] == '-' || out.find_first_not_of("0.") == std::string::npos ? out : "+" + out;
}

}  // namespace cinequill::planner
