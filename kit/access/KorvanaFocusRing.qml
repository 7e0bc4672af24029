// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The window's focus ring: one outline that follows the control holding the keyboard focus
// while that focus came from the keyboard (Tab, Shift+Tab, a sheet opening), and stays hidden
// for pointer clicks. Put one in each window; the controls need nothing of their own.
//
//   ApplicationWindow { ...; KorvanaFocusRing { color: "#FABD3D" } }
Item {
    id: tracker
    property color color: "#FABD3D"
    // The control the ring is drawn around, or null.
    readonly property Item target: {
        const item = Window.activeFocusItem
        return item && item.visualFocus === true ? item : null
    }

    Rectangle {
        objectName: "focusRing"
        // Drawn as a child of the control, so it follows its place and size wherever it moves.
        parent: tracker.target ? tracker.target : tracker
        visible: tracker.target !== null
        anchors.fill: parent
        anchors.margins: -3
        z: 1000
        radius: {
            const background = tracker.target ? tracker.target.background : null
            return (background && background.radius !== undefined ? background.radius : 4) + 3
        }
        color: "transparent"
        border.width: 2
        border.color: tracker.color
        antialiasing: true
    }
}
