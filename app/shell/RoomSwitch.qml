// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Cinequill.Scene

// The dock's room switch: the showcase room or the user's own room built from the plan, one of
// two buttons (a screen reader hears which is on), and, while a seat of the user's room is sat
// in, the way back to the orbit.
RowLayout {
    id: roomSwitch
    required property RoomChoice choice
    required property Item sceneView
    spacing: 8

    component RoomButton: PillButton {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        // Pressing the room shown leaves it shown: the button states the choice rather than
        // toggling it.
        checkable: false
        Accessible.checkable: true
        Accessible.checked: active
    }

    RoomButton {
        objectName: "showcaseButton"
        title: "Showcase"
        symbol: "sparkles"
        active: !roomSwitch.choice.myRoom
        onClicked: roomSwitch.choice.myRoom = false
    }
    RoomButton {
        objectName: "myRoomButton"
        title: "My room"
        symbol: "house.fill"
        active: roomSwitch.choice.myRoom
        onClicked: roomSwitch.choice.myRoom = true
    }
    PillButton {
        objectName: "leaveSeatButton"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        visible: roomSwitch.sceneView.seated
        checkable: false
        title: "Leave seat"
        symbol: "arrow.up.right.square"
        onClicked: roomSwitch.sceneView.leaveSeat()
    }
}
