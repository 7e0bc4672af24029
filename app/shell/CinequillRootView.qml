// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.Theater

// The room's figures and actions, read from and sent to the store.
Item {
    id: root
    required property CinequillStore store

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 10

        Label {
            text: "Cinequill 3D"
            font.pixelSize: 22
            font.bold: true
        }
        Label {
            text: root.store.statusBanner
            color: Qt.rgba(0.98, 0.74, 0.24, 1)
            Accessible.name: text
        }
        Label {
            text: root.store.viewingAngleDeg.toFixed(1) + "°  ·  " + root.store.ansiContrastLabel
            color: root.store.isTHXOptimal ? "mediumaquamarine" : "orange"
            Accessible.name: text
        }
        Label {
            text: Math.trunc(root.store.screenDiagonalInches) + "\" Screen  ·  Sit "
                  + root.store.seatingDistanceFt.toFixed(1) + "'  ·  Throw "
                  + root.store.requiredThrowDistanceFt.toFixed(1) + " ft"
            Accessible.name: text
        }
        RowLayout {
            spacing: 8
            Button { text: "THX 40°"; onClicked: root.store.calibrateReferenceThrow() }
            Button { text: "Blackout"; checkable: true; checked: root.store.blackoutMode; onClicked: root.store.toggleBlackout() }
            Button { text: "Recline"; checkable: true; checked: root.store.reclinersExtended; onClicked: root.store.toggleRecliners() }
            Button { text: "7.1.4 Atmos"; checkable: true; checked: root.store.showAtmosCones; onClicked: root.store.toggleAtmos() }
        }
        Slider {
            Layout.fillWidth: true
            from: 100; to: 165; stepSize: 5; snapMode: Slider.SnapAlways
            value: root.store.screenDiagonalInches
            onMoved: root.store.screenDiagonalInches = value
            Accessible.name: Math.trunc(root.store.screenDiagonalInches) + "\" Screen"
        }
        Slider {
            Layout.fillWidth: true
            from: 8; to: 18; stepSize: 0.5; snapMode: Slider.SnapAlways
            value: root.store.seatingDistanceFt
            onMoved: root.store.seatingDistanceFt = value
            Accessible.name: "Sit " + root.store.seatingDistanceFt.toFixed(1) + "'"
        }
    }
}
