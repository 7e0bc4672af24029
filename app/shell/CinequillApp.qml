// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Cinequill.Theater

// The application's one window. The store is created with the window content and lives as
// long as the process.
ApplicationWindow {
    id: window
    visible: true
    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 680
    title: "Cinequill 3D"
    color: "#0b0c10"
    palette.window: "#0b0c10"
    palette.windowText: "white"
    palette.base: "#16181f"
    palette.text: "white"
    palette.button: "#262a33"
    palette.buttonText: "white"

    CinequillStore {
        id: theaterStore
    }

    CinequillRootView {
        anchors.fill: parent
        store: theaterStore
    }
}
