// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Korvana.Symbols

// A named symbol image drawn with the icon font, sized like the text beside it.
Text {
    property string name
    property real size: 12
    text: KorvanaSymbols.glyph(name)
    font.family: KorvanaSymbols.fontFamily
    font.pixelSize: Math.round(size * 1.25)
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignHCenter
    // Decoration: the control that shows it carries the name.
    Accessible.ignored: true
}
