// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/text_format.h"

#include <charconv>
#include <cmath>

namespace cinequill::planner {

namespace {

// The most decimals the *Keeping and pair forms try before falling back to every digit.
constexpr int kMostDecimals = 9;

// Every digit the double holds: reads back as the same double.
std::string shortest(double value)
{
    char text[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double; 32
    // characters hold any double.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

double parsed(const std::string& text)
{
    double value = 0;
    // If parsing fails, the result stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double power10(int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

}  // namespace

std::string fixed(double value, int decimals)
{
    // NaN and the infinities are written as an en dash.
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
    // The "+" goes only on a printed nonzero: 0.0004 at 3 decimals stays "0.000".
    return out[0] == '-' || out.find_first_not_of("0.") == std::string::npos ? out : "+" + out;
}

std::string fixedKeeping(double value, int decimals, const std::function<bool(double)>& keeps)
{
    if (!std::isfinite(value))
        return fixed(value, decimals);
    // The verdict is taken from the unrounded value. For 35.99996 against >= 36, "36.0" to
    // "36.0000" all judge true, so decimals grow until "35.99996" at 5.
    const bool verdict = keeps(value);
    for (int d = decimals; d <= kMostDecimals; ++d) {
        std::string out = fixed(value, d);
        // A negative value printed as 0 reads as 0: judged so (the sign is dropped above).
        if (keeps(parsed(out)) == verdict)
            return out;
    }
    return shortest(value);
}

std::string signedFixedKeeping(double value, int decimals, const std::function<bool(double)>& keeps)
{
    std::string out = fixedKeeping(value, decimals, keeps);
    return out[0] == '-' || out.find_first_not_of("0.") == std::string::npos ? out : "+" + out;
}

std::pair<std::string, std::string> fixedPair(double a, double b, int decimals,
                                              const std::function<bool(double, double)>& relation)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return {fixed(a, decimals), fixed(b, decimals)};
    const bool verdict = relation(a, b);
    for (int d = decimals; d <= kMostDecimals; ++d) {
        std::pair<std::string, std::string> out{fixed(a, d), fixed(b, d)};
        // For 3.1005 > 3.0 at 2 decimals, "3.10" > "3.00" still holds, so 2 decimals are kept.
        if (relation(parsed(out.first), parsed(out.second)) == verdict)
            return out;
    }
    return {shortest(a), shortest(b)};
}

std::string shortNumber(double value, const std::function<bool(double)>& keeps)
{
    if (!std::isfinite(value))
        return "–";
    // This tries 6 to 17 significant digits; with no keeps, the 6-digit form returns at once.
    for (int digits = 6; digits <= 17; ++digits) {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
        std::string out(text, result.ptr);
        if (!keeps || keeps(parsed(out)) == keeps(value))
            return out;
    }
    return shortest(value);
}

double roundedUp(double value, int decimals)
{
    const double scale = power10(decimals);
    // The 1e-6 tolerance keeps a product such as 76.0000000001 from rounding up to 77.
    return std::ceil(value * scale - 1e-6) / scale;
}

double roundedDown(double value, int decimals)
{
    const double scale = power10(decimals);
    // Here 75.9999999999 is nudged up before flooring, so it stays 76.
    return std::floor(value * scale + 1e-6) / scale;
}

}  // namespace cinequill::planner
