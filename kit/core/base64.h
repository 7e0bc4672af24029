// SPDX-License-Identifier: GPL-3.0-or-later
//
// Base64 (RFC 4648) in the standard and the URL-safe alphabet. Decoding is strict: any
// character outside the alphabet (white space included), a length that is not a multiple of
// four, or "=" anywhere but in the last two places gives nothing. The URL-safe form is
// written without padding and read with or without it.
//
//   korvana::base64UrlEncode("\xfb\xff")     // "-_8"
//   korvana::base64UrlDecode("-_8")          // "\xfb\xff"
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvana {

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// "+" -> "-", "/" -> "_", no trailing "=".
std::string base64UrlEncode(std::string_view bytes);
// Maps "-" and "_" back, pads to a multiple of four and decodes strictly.
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace korvana
