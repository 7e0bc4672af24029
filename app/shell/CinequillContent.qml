// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Cinequill.Theater

// Everything the application's window holds: the room's store and the root view. It is built
// before the window, while the graphics driver loads (see app_startup.h), then placed in it.
// The store lives as long as the process.
Item {
    anchors.fill: parent

    CinequillStore {
        id: theaterStore
    }

    CinequillRootView {
        objectName: "rootView"
        anchors.fill: parent
        store: theaterStore
        focus: true
    }
}
