// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbols/symbol_glyphs.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>

#include <set>

namespace korvana {
namespace {

TEST(SymbolGlyphs, EveryNamedSymbolIsAGlyphOfTheInstalledIconFont)
{
    int argc = 1;
    char name[] = "symbol_glyphs_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const QRawFont font(QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"),
                        16);
    ASSERT_TRUE(font.isValid()) << "fonts-material-design-icons-iconfont is installed";
    EXPECT_EQ(font.familyName().toStdString(), kSymbolFontFamily);

    std::set<std::string_view> names;
    for (const SymbolGlyph& entry : kSymbolGlyphs) {
        EXPECT_TRUE(names.insert(entry.symbolName).second) << "listed once: " << entry.symbolName;
        EXPECT_TRUE(font.supportsCharacter(QChar(entry.codePoint))) << entry.symbolName << " -> " << entry.glyphName;
        EXPECT_EQ(symbolGlyph(entry.symbolName), entry.codePoint);
    }
    // The window's own symbols are all there.
    for (const char* symbol : {"scope", "moon.stars.fill", "chair.lounge.fill", "hifispeaker.2.fill"})
        EXPECT_TRUE(symbolGlyph(symbol).has_value()) << symbol;
    EXPECT_FALSE(symbolGlyph("no.such.symbol").has_value());
    EXPECT_FALSE(symbolGlyph("").has_value());
}

}  // namespace
}  // namespace korvana
