// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbols/symbol_font_setup.h"
#include "symbols/symbol_glyphs.h"
#include "suite/korvana_app_id.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>

#include <set>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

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
    for (KorvanaAppID app : allKorvanaAppIDs())
        EXPECT_TRUE(symbolGlyph(iconSymbol(app)).has_value()) << iconSymbol(app);
    EXPECT_FALSE(symbolGlyph("no.such.symbol").has_value());
    EXPECT_FALSE(symbolGlyph("").has_value());
}

// Every file the font configuration offers for the icon family, as fontconfig lists them.
std::vector<std::string> iconFontFiles()
{
    std::vector<std::string> files;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kSymbolFontFamily.data()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

// The web copies (WOFF, WOFF2) of the icon font are hidden, so the family can only resolve to
// the TrueType file; the window's own text font is still there.
TEST(SymbolFontSetup, TheIconFamilyResolvesToTheTrueTypeFile)
{
    ASSERT_TRUE(preferTrueTypeSymbolFont());
    const std::vector<std::string> files = iconFontFiles();
    ASSERT_FALSE(files.empty()) << "fonts-material-design-icons-iconfont is installed";
    for (const std::string& file : files)
        EXPECT_TRUE(file.ends_with(".ttf")) << file;

    FcPattern* sans = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, sans, objects);
    ASSERT_NE(set, nullptr);
    EXPECT_GT(set->nfont, 0);
    FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(sans);
}

}  // namespace
}  // namespace korvana
