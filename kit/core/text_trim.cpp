// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text_trim.h"

#include <array>

namespace korvana {

namespace {

// The White_Space characters of Unicode, as UTF-8.
constexpr std::array<std::string_view, 25> kWhitespace = {
    "\x09", "\x0A", "\x0B", "\x0C", "\x0D", "\x20",
    "\xC2\x85",                                      // U+0085 next line
    "\xC2\xA0",                                      // U+00A0 no-break space
    "\xE1\x9A\x80",                                  // U+1680 ogham space mark
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",  // U+2000..U+200A
    "\xE2\x80\xA8", "\xE2\x80\xA9",                  // U+2028, U+2029 line/paragraph separator
    "\xE2\x80\xAF",                                  // U+202F narrow no-break space
    "\xE2\x81\x9F",                                  // U+205F medium mathematical space
    "\xE3\x80\x80",                                  // U+3000 ideographic space
};

std::size_t leadingSpace(std::string_view s)
{
    for (auto w : kWhitespace)
        if (s.substr(0, w.size()) == w)
            return w.size();
    return 0;
}

std::size_t trailingSpace(std::string_view s)
{
    for (auto w : kWhitespace)
        if (s.size() >= w.size() && s.substr(s.size() - w.size()) == w)
            return w.size();
    return 0;
}

}  // namespace

std::string_view trimmedWhitespace(std::string_view utf8)
{
    while (std::size_t n = leadingSpace(utf8))
        utf8.remove_prefix(n);
    while (std::size_t n = trailingSpace(utf8))
        utf8.remove_suffix(n);
    return utf8;
}

bool isBlank(std::string_view utf8)
{
    return trimmedWhitespace(utf8).empty();
}

}  // namespace korvana
