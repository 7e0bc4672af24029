// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaSymbols: the symbol table for QML. SymbolImage uses it to draw a named symbol in the
// icon font; an unknown name draws nothing.
//
//   SymbolImage { name: "moon.stars.fill"; size: 12; color: "black" }
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class KorvanaSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT FINAL)

public:
    explicit KorvanaSymbols(QObject* parent = nullptr);

    QString fontFamily() const;
    // The glyph as a one-character text, or an empty text for an unknown symbol.
    Q_INVOKABLE QString glyph(const QString& symbolName) const;
};

}  // namespace korvana
