// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A text that carries state: screen readers read it with its current content.
Text {
    font.family: Theme.fontFamily
    maximumLineCount: 1
    elide: Text.ElideRight
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
