// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbols/korvana_symbols.h"

#include "symbols/symbol_glyphs.h"

namespace korvana {

KorvanaSymbols::KorvanaSymbols(QObject* parent)
    : QObject(parent)
{
}

QString KorvanaSymbols::fontFamily() const
{
    return QString::fromLatin1(kSymbolFontFamily.data(), static_cast<qsizetype>(kSymbolFontFamily.size()));
}

QString KorvanaSymbols::glyph(const QString& symbolName) const
{
    const std::optional<char16_t> codePoint = symbolGlyph(symbolName.toStdString());
    return codePoint ? QString(QChar(*codePoint)) : QString();
}

}  // namespace korvana
