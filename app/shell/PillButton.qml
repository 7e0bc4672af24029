// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Korvana.Symbols

// One of the dock's toggle buttons: a symbol and a title on a rounded rectangle, amber gold
// with black content while its setting is on, faint white with white content while it is off.
AbstractButton {
    id: pill
    property string title
    property string symbol
    property bool active

    hoverEnabled: true
    implicitHeight: contentRow.implicitHeight + 16
    // A toggle: screen readers hear whether the setting is on. Clicking flips `checked` for a
    // moment; the store's answer re-applies the binding at once.
    checkable: true
    checked: active
    Accessible.role: Accessible.Button
    Accessible.name: title

    contentItem: Item {
        Row {
            id: contentRow
            anchors.centerIn: parent
            spacing: 5
            SymbolImage {
                name: pill.symbol
                size: Theme.captionSize
                color: pill.active ? "black" : "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: pill.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.weight: Font.DemiBold
                color: pill.active ? "black" : "white"
                maximumLineCount: 1
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
    }
    background: Rectangle {
        radius: 12
        antialiasing: true
        color: pill.active ? Theme.amberGold : Qt.rgba(1, 1, 1, 0.14)
        opacity: pill.down ? 0.8 : 1.0
        border.width: pill.hovered ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.25)
    }
}
