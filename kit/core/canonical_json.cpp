// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/canonical_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <type_traits>

namespace korvana {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and values above U+10FFFF are not well formed).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    const std::size_t left = s.size() - i;
    auto cont = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(i + 1) || !cont(i + 2))
            return 0;
        const unsigned char c1 = byte(i + 1);
        if (c == 0xE0 && c1 < 0xA0)
            return 0;  // overlong
        if (c == 0xED && c1 >= 0xA0)
            return 0;  // UTF-16 surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(i + 1) || !cont(i + 2) || !cont(i + 3))
            return 0;
        const unsigned char c1 = byte(i + 1);
        if (c == 0xF0 && c1 < 0x90)
            return 0;  // overlong
        if (c == 0xF4 && c1 >= 0x90)
            return 0;  // above U+10FFFF
        return 4;
    }
    return 0;
}

// Lays out the shortest round-trip digits of a finite value. Plain decimal notation is used
// for magnitudes from 1e-4 up to (not including) 1e16, exponent notation ("1e-05", "1.5e+20")
// outside that range.
template <typename T>
std::optional<std::string> formatFloat(T value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (res.ec != std::errc())
        return std::nullopt;
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    // sci is "[-]d[.ddd]e±XX"
    const bool negative = sci.front() == '-';
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (sci[i] != '.')
            digits.push_back(sci[i]);
    int exponent = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    // Zero has one spelling: "-0" would read back (as an integer token) without its sign, and
    // the two zeros compare equal anyway.
    if (digits == "0")
        return std::string("0");
    std::string out;
    if (negative)
        out.push_back('-');
    if (exponent >= -4 && exponent < 16) {
        const int intDigits = exponent + 1;  // digits before the decimal point
        if (intDigits <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-intDigits), '0');
            out += digits;
        } else if (static_cast<std::size_t>(intDigits) >= digits.size()) {
            out += digits;
            out.append(static_cast<std::size_t>(intDigits) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(intDigits));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(intDigits));
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
        out.push_back('0');
    out += std::to_string(magnitude);
    return out;
}

bool writeValue(std::string& out, const JsonValue& value)
{
    return std::visit(
        [&out](const auto& v) -> bool {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                char buf[24];
                const auto res = std::to_chars(buf, buf + sizeof buf, v);
                out.append(buf, res.ptr);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                const auto text = formatFloat(v);
                if (!text)
                    return false;
                out += *text;
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendJsonString(out, v);
            } else if constexpr (std::is_same_v<T, JsonArray>) {
                out.push_back('[');
                bool first = true;
                for (const auto& element : v) {
                    if (!first)
                        out.push_back(',');
                    first = false;
                    if (!writeValue(out, element))
                        return false;
                }
                out.push_back(']');
            } else {
                static_assert(std::is_same_v<T, JsonObject>);
                out.push_back('{');
                bool first = true;
                for (const auto& [key, member] : v) {
                    if (!first)
                        out.push_back(',');
                    first = false;
                    appendJsonString(out, key);
                    out.push_back(':');
                    if (!writeValue(out, member))
                        return false;
                }
                out.push_back('}');
            }
            return true;
        },
        value.storage());
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            const std::size_t n = utf8SequenceLength(utf8, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
                ++i;
            } else {
                out.append(utf8.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    out.push_back('"');
}

std::optional<std::string> formatJsonFloat32(float value)
{
    return formatFloat(value);
}

std::optional<std::string> formatJsonFloat64(double value)
{
    return formatFloat(value);
}

std::optional<std::string> writeCanonicalJson(const JsonValue& value)
{
    std::string out;
    if (!writeValue(out, value))
        return std::nullopt;
    return out;
}

}  // namespace korvana
