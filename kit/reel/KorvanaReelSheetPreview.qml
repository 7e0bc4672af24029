// SPDX-License-Identifier: GPL-3.0-or-later
// A window that presents the reel sheet on its own, as the suite toolbar will.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Korvana.Reel

ApplicationWindow {
    id: window
    title: "Korvana Reel Sheet"
    width: 540
    height: 680
    visible: true
    color: "#0b0f17"
    property alias sheet: reelSheet

    Button {
        anchors.centerIn: parent
        text: "Show Reel Sheet"
        Accessible.name: text
        onClicked: reelSheet.open()
    }

    KorvanaViralReelSheet {
        id: reelSheet
        objectName: "reelSheet"
        appName: "Sonvara Pro"
        subtitle: "1080×1920 60fps Showcase"
        accent: "#14e0c7"
        Component.onCompleted: open()
    }
}
