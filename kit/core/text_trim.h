// SPDX-License-Identifier: GPL-3.0-or-later
//
// Trimming of UTF-8 text at both ends by the Unicode white space and line break characters
// (space, tab, CR, LF, VT, FF, NEL, no-break space, the U+2000 spaces, line and paragraph
// separators, ideographic space, ...). Used wherever pasted or typed text is checked.
//
//   korvana::trimmedWhitespace("\u00a0 KV3D-... \n")  // "KV3D-..."
#pragma once

#include <string_view>

namespace korvana {

std::string_view trimmedWhitespace(std::string_view utf8);
bool isBlank(std::string_view utf8);

}  // namespace korvana
