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

inline constexpr std::array<SymbolGlyph, 46> kSymbolGlyphs{{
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
    {"circle", 0xE836, "radio_button_unchecked"},
    {"lightbulb.fill", 0xE0F0, "lightbulb"},
    {"ruler", 0xE41C, "straighten"},
    // The suite's products, as the studio pass and the hub list them.
    {"sparkles", 0xE65F, "auto_awesome"},
    {"gift.fill", 0xE8F6, "card_giftcard"},
    {"wind", 0xEFD8, "air"},
    {"clock.fill", 0xE334, "watch"},
    {"sparkle", 0xE3AC, "brightness_7"},
    {"printer.fill", 0xE8AD, "print"},
    {"square.grid.3x3.fill", 0xE9B0, "grid_view"},
    {"gearshape.2.fill", 0xF049, "precision_manufacturing"},
    {"drop.fill", 0xE798, "water_drop"},
    {"flag.fill", 0xEB45, "golf_course"},
    {"shield.lefthalf.filled", 0xE9E0, "shield"},
    {"house.fill", 0xE88A, "home"},
    {"shippingbox.fill", 0xE558, "local_shipping"},
    {"cable.connector", 0xEFE6, "cable"},
    {"water.waves", 0xE176, "waves"},
    {"steeringwheel", 0xE531, "directions_car"},
    {"scalemass.fill", 0xEAF6, "balance"},
    {"building.columns.fill", 0xEA3B, "architecture"},
    {"sun.horizon.fill", 0xE1C6, "wb_twilight"},
    {"burst.fill", 0xE663, "auto_fix_high"},
    {"person.2.fill", 0xF233, "groups"},
    {"flame.fill", 0xEF55, "local_fire_department"},
    {"sailboat.fill", 0xE502, "sailing"},
}};

std::optional<char16_t> symbolGlyph(std::string_view symbolName);

}  // namespace korvana
