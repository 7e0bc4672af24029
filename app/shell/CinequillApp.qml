// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Korvana.Access

// The application's one window, at least 960 by 680, and no larger at start than the screen's
// free area, so the dock at its bottom is on the screen. Its content (CinequillContent) is built
// first and placed in it by the program, which also shows it.
ApplicationWindow {
    id: window
    visible: false
    width: Math.max(minimumWidth, Math.min(1180, Screen.desktopAvailableWidth > 0 ? Screen.desktopAvailableWidth : 1180))
    height: Math.max(minimumHeight, Math.min(760, Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 760))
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

    KorvanaFocusRing {
        color: "white"
    }
}
