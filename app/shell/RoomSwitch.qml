// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Layouts
import Cinequill.Scene

// The dock's room switch: the showcase room or the user's own room built from the plan, one of
// two buttons (a screen reader hears which is on), and in the user's room a seat to sit in and
// the way back to the orbit.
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
    // In the user's room: "Sit here" sits in the main listening seat, and while seated the arrow
    // keys move a seat along the row or a row forward and back; then "Leave seat" goes back to
    // the orbit. The button keeps the focus, so the keys go on moving from seat to seat.
    PillButton {
        objectName: "seatButton"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        visible: roomSwitch.choice.myRoom
        checkable: false
        active: false
        title: roomSwitch.sceneView.seated ? "Leave seat" : "Sit here"
        symbol: roomSwitch.sceneView.seated ? "arrow.up.right.square" : "scope"
        Accessible.description: roomSwitch.sceneView.seated ? "Arrow keys: the next seat or row" : ""
        onClicked: {
            if (roomSwitch.sceneView.seated)
                roomSwitch.sceneView.leaveSeat();
            else
                roomSwitch.sceneView.sitInMainSeat();
        }
        Keys.onPressed: (event) => {
            if (!roomSwitch.sceneView.seated)
                return;
            switch (event.key) {
            case Qt.Key_Left: roomSwitch.sceneView.moveSeat(0, -1); break;
            case Qt.Key_Right: roomSwitch.sceneView.moveSeat(0, 1); break;
            case Qt.Key_Up: roomSwitch.sceneView.moveSeat(-1, 0); break;
            case Qt.Key_Down: roomSwitch.sceneView.moveSeat(1, 0); break;
            default: return;
            }
            event.accepted = true;
        }
    }
}
