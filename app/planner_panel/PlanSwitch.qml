// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// An on/off setting the plan holds (metres or feet). It shows the plan's setting, not its own:
// a click, Space, Enter or an assistive technology's action asks for the other setting through
// toggledByUser(), and the plan's answer is what it shows. On: an amber track with the knob at
// the right; off: a dim track with the knob at the left.
Switch {
    id: control
    required property bool planChecked
    signal toggledByUser(bool on)

    checked: planChecked
    font.pixelSize: 11

    onClicked: {
        toggledByUser(!planChecked);
        checked = Qt.binding(() => control.planChecked);
    }

    indicator: Rectangle {
        implicitWidth: 40
        implicitHeight: 22
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: control.checked ? Qt.rgba(0.98, 0.74, 0.24, 1) : Qt.rgba(1, 1, 1, 0.12)
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? "white" : control.checked ? Qt.rgba(0.98, 0.74, 0.24, 1) : Qt.rgba(1, 1, 1, 0.45)
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: (parent.height - height) / 2
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? "black" : Qt.rgba(1, 1, 1, 0.8)
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: "white"
        verticalAlignment: Text.AlignVCenter
    }
}
