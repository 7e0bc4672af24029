// SPDX-License-Identifier: GPL-3.0-or-later
//
// The suite's named symbol images ("moon.stars.fill", "scope", …) drawn as glyphs of the
// Material Icons font (Debian: fonts-material-design-icons-iconfont). One table maps each
// symbol name to the code point of the glyph that reads most like it.
//
//   korvana::symbolGlyph("moon.stars.fill");   // -> U+EA46 (nights_stay)
//   korvana::symbolGlyph("no.such.symbol");    // -> nullopt
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvana {

inline constexpr std::string_view kSymbolFontFamily = "Material Icons";

struct SymbolGlyph {
    std::string_view symbolName;
    char16_t codePoint;
    std::string_view glyphName;  // the font's own name for the glyph
};

inline constexpr std::array<SymbolGlyph, 20> kSymbolGlyphs{{
    {"scope", 0xE55C, "my_location"},
    {"moon.stars.fill", 0xEA46, "nights_stay"},
    {"chair.lounge.fill", 0xE16B, "weekend"},
    {"hifispeaker.2.fill", 0xE32E, "speaker_group"},
    {"tv.and.hifispeaker.fill", 0xE8DA, "theaters"},
    {"mic.fill", 0xE029, "mic"},
    {"mic.circle.fill", 0xE029, "mic"},
    {"waveform.circle.fill", 0xE1B8, "graphic_eq"},
    {"film.stack.fill", 0xE02C, "movie"},
    {"record.circle.fill", 0xE04B, "videocam"},
    {"square.and.arrow.up", 0xE80D, "share"},
    {"door.left.hand.open", 0xE9F4, "hub"},
    {"sparkles.rectangle.stack", 0xEA23, "emoji_events"},
    {"sparkles.rectangle.stack.fill", 0xEA23, "emoji_events"},
    {"checkmark.seal.fill", 0xEF76, "verified"},
    {"checkmark.circle.fill", 0xE86C, "check_circle"},
    {"lock.circle", 0xE897, "lock"},
    {"arrow.up.right.square", 0xE89E, "open_in_new"},
    {"star.fill", 0xE838, "star"},
    {"globe", 0xE80B, "public"},
}};

std::optional<char16_t> symbolGlyph(std::string_view symbolName);

}  // namespace korvana
