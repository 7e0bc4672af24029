// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Cinequill.Theater
import Korvana.Access

// The application's one window, at least 960 by 680. The store is created with the window
// content and lives as long as the process.
ApplicationWindow {
    id: window
    visible: true
    width: 1180
    height: 760
    minimumWidth: 960
    minimumHeight: 680
    title: "Cinequill 3D"
    color: "#0a0d14"
    // The window prefers the dark scheme: light text on dark panels.
    palette.window: "#0a0d14"
    palette.windowText: "white"
    palette.base: "#16181f"
    palette.text: "white"
    palette.button: "#262a33"
    palette.buttonText: "white"
    palette.highlight: Qt.rgba(0.98, 0.74, 0.24, 1)

    CinequillStore {
        id: theaterStore
    }

    CinequillRootView {
        anchors.fill: parent
        store: theaterStore
        focus: true
    }

    KorvanaFocusRing {
        color: "white"
    }
}
