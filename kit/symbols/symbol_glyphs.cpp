// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbols/symbol_glyphs.h"

namespace korvana {

std::optional<char16_t> symbolGlyph(std::string_view symbolName)
{
    for (const SymbolGlyph& entry : kSymbolGlyphs) {
        if (entry.symbolName == symbolName)
            return entry.codePoint;
    }
    return std::nullopt;
}

}  // namespace korvana
