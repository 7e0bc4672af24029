// SPDX-License-Identifier: GPL-3.0-or-later
//
// Full Unicode lower-case mapping of UTF-8 text (special casings included, so one code point
// may become several: "İ" -> "i̇"). Keys and voice phrases are compared in this form.
//
//   korvana::lowercased("Shift-R") == "shift-r"
#pragma once

#include <string>
#include <string_view>

namespace korvana {

std::string lowercased(std::string_view utf8);

}  // namespace korvana
