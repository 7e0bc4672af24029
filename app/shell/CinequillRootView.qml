// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Cinequill.PlannerPanel
import Cinequill.Scene
import Cinequill.Shell
import Cinequill.Theater
import Korvana.Symbols
import Korvana.Toolbar

// The main window's content: the live room under everything, and over it the top bar, the
// optics badge (with the suite toolbar's slot at the trailing end of its row) and the bottom
// dock. Every control reads the store or calls one of its operations; key presses go through
// the suite's shortcut router.
Item {
    id: root
    required property CinequillStore store
    // The suite toolbar goes here, at the trailing end of the badge's row.
    readonly property alias toolbarSlot: toolbarSlot
    // The room plan behind the Plan panel; the dock's sliders offer what fits it.
    readonly property var planModel: planPanel.planModel
    readonly property alias planPanel: planPanel

    function formatted(value) {
        return DecimalText.fixed(value, 1);
    }

    // Every key-down and key-repeat press of the window while the focus is here rather than in
    // a sheet; the router drops repeats and bounces. A mapped key is consumed even when this
    // window gives its action no effect; any other key goes on to the focused control or the
    // system.
    KeyRouter {
        id: keyRouter
        scope: root
        // The Plan panel's keys are its own: typed into it, never room shortcuts.
        exclude: planPanel
        onShortcut: (action) => {
            switch (action) {
            case "togglePrimaryPhysics": root.store.toggleBlackout(); break;
            case "resetCameraOrbit": root.store.calibrateReferenceThrow(); break;
            case "switchPreset1": root.store.toggleRecliners(); break;
            case "switchPreset2": root.store.toggleAtmos(); break;
            default: break;
            }
        }
    }

    // Layer 1: the room, under every edge of the window: the showcase or the user's own room,
    // as chosen in the dock and kept for the next start.
    RoomChoice {
        id: roomChoice
    }
    CinequillSceneView {
        id: sceneView
        objectName: "sceneView"
        anchors.fill: parent
        store: root.store
        planModel: planPanel.planModel
        myRoom: roomChoice.myRoom
    }
    // Escape leaves a seat (the Plan panel, when open, takes Escape first).
    Shortcut {
        sequences: ["Escape"]
        enabled: sceneView.seated && !planPanel.open
        onActivated: sceneView.leaveSeat()
    }

    // Layer 2: the controls.
    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        // Top bar: title and status on the left, THX calibration on the right.
        Rectangle {
            id: topBar
            Layout.fillWidth: true
            implicitHeight: topRow.implicitHeight + 20
            radius: 16
            color: Theme.material
            border.color: Theme.panelStroke
            border.width: Theme.panelStrokeWidth
            antialiasing: true

            RowLayout {
                id: topRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 10
                anchors.bottomMargin: 10
                spacing: 10

                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: "Cinequill 3D"
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.titleSize
                        font.bold: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    StateText {
                        objectName: "statusBanner"
                        Layout.fillWidth: true
                        // From a seat of the user's room: which seat, and its viewing angle.
                        text: sceneView.seated ? sceneView.myRoomScene.seatText : root.store.statusBanner
                        color: Theme.amberGold
                        font.pixelSize: Theme.caption2Size
                        font.weight: Font.DemiBold
                    }
                }

                AbstractButton {
                    id: calibrateButton
                    Accessible.role: Accessible.Button
                    Accessible.name: "THX 40°"
                    implicitWidth: calibrateRow.implicitWidth + 20
                    implicitHeight: calibrateRow.implicitHeight + 12
                    onClicked: root.store.calibrateReferenceThrow()
                    contentItem: Item {
                        Row {
                            id: calibrateRow
                            anchors.centerIn: parent
                            spacing: 4
                            SymbolImage {
                                name: "scope"
                                size: Theme.captionSize
                                color: "black"
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: "THX 40°"
                                color: "black"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.captionSize
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.ignored: true
                            }
                        }
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: Theme.amberGold
                        opacity: calibrateButton.down ? 0.8 : 1.0
                        antialiasing: true
                    }
                }
            }
        }

        // The optics badge, a flexible gap, and the suite toolbar's slot.
        RowLayout {
            Layout.fillWidth: true

            Rectangle {
                id: opticsBadge
                implicitWidth: badgeRow.implicitWidth + 24
                implicitHeight: badgeRow.implicitHeight + 16
                radius: height / 2
                color: Theme.material
                border.color: Theme.panelStroke
                border.width: Theme.panelStrokeWidth
                antialiasing: true

                RowLayout {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 12

                    ColumnLayout {
                        spacing: 2
                        Text {
                            text: "VIEW FOV"
                            color: Qt.rgba(1, 1, 1, 0.72)
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.badgeCaptionSize
                            font.bold: true
                            Accessible.ignored: true
                        }
                        StateText {
                            objectName: "viewingAngle"
                            text: root.formatted(root.store.viewingAngleDeg) + "°"
                            color: root.store.isTHXOptimal ? Theme.mint : Theme.orange
                            font.pixelSize: Theme.captionSize
                            font.bold: true
                            Accessible.description: "VIEW FOV"
                        }
                    }
                    Rectangle {
                        implicitWidth: 1
                        implicitHeight: 22
                        color: Qt.rgba(1, 1, 1, 0.25)
                    }
                    ColumnLayout {
                        spacing: 2
                        Text {
                            text: "CONTRAST"
                            color: Qt.rgba(1, 1, 1, 0.72)
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.badgeCaptionSize
                            font.bold: true
                            Accessible.ignored: true
                        }
                        StateText {
                            objectName: "contrast"
                            text: root.store.ansiContrastLabel
                            color: root.store.blackoutMode ? Theme.cyan : Theme.orange
                            font.pixelSize: Theme.captionSize
                            font.bold: true
                            Accessible.description: "CONTRAST"
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
            }

            Item {
                id: toolbarSlot
                objectName: "suiteToolbarSlot"
                implicitWidth: suiteToolbar.implicitWidth
                implicitHeight: suiteToolbar.implicitHeight

                KorvanaNextControlPill {
                    id: suiteToolbar
                    objectName: "suiteToolbar"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    appID: "com.korvana.sonvarapro"
                    domain: "cinequill"
                    accent: Theme.amberGold
                    makeBlueprint: () => root.store.makeBlueprintJson()
                    onImportBlueprint: (json, title) => root.store.applyBlueprintJson(json)
                    onVoiceCommand: (resolution) => root.store.handleVoice(resolution)
                }
            }
        }

        // The room shows here; the Plan panel slides in over it from the right edge.
        Item {
            id: planArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            PlanPanel {
                id: planPanel
                objectName: "planPanel"
                store: root.store
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: Math.min(planArea.width, Math.max(560, planArea.width * 0.56))
                // Closed with the focus in it, it hands the focus back to its button.
                opener: planButton
            }
        }

        // Bottom dock: the three room toggles and the Plan panel's button over the two sliders.
        Rectangle {
            id: bottomDock
            Layout.fillWidth: true
            implicitHeight: dockColumn.implicitHeight + 24
            radius: 20
            color: Theme.material
            border.color: Theme.panelStroke
            border.width: Theme.panelStrokeWidth
            antialiasing: true

            ColumnLayout {
                id: dockColumn
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                RoomSwitch {
                    Layout.fillWidth: true
                    choice: roomChoice
                    sceneView: sceneView
                }

                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    PillButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Blackout"
                        symbol: "moon.stars.fill"
                        active: root.store.blackoutMode
                        onClicked: root.store.toggleBlackout()
                    }
                    PillButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Recline"
                        symbol: "chair.lounge.fill"
                        active: root.store.reclinersExtended
                        onClicked: root.store.toggleRecliners()
                    }
                    PillButton {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "7.1.4 Atmos"
                        symbol: "hifispeaker.2.fill"
                        active: root.store.showAtmosCones
                        onClicked: root.store.toggleAtmos()
                    }
                    PillButton {
                        id: planButton
                        objectName: "planButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        title: "Plan"
                        symbol: "ruler"
                        active: planPanel.open
                        // Opened from the keyboard, the panel shows where its focus is.
                        onClicked: planPanel.toggle(visualFocus)
                    }
                }

                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    StateText {
                        id: screenLabel
                        objectName: "screenLabel"
                        text: Math.trunc(root.store.screenDiagonalInches) + "\" Screen"
                        color: Theme.cyan
                        font.pixelSize: Theme.caption2Size
                        font.bold: true
                    }
                    TintedSlider {
                        id: screenSlider
                        objectName: "screenSlider"
                        Layout.fillWidth: true
                        // Only the screens the room can take are offered.
                        readonly property var fits: { root.planModel.revision; return root.planModel.storeRange("screen", scaleFrom, scaleTo, stepSize); }
                        scaleFrom: 100
                        scaleTo: 165
                        from: fits.length === 2 ? fits[0] : scaleFrom
                        to: fits.length === 2 ? fits[1] : scaleTo
                        stepSize: 5
                        tint: Theme.cyan
                        modelValue: root.store.screenDiagonalInches
                        onMoved: root.store.screenDiagonalInches = value
                        onLimitReached: (wanted) => root.planModel.explainStoreValue("screen", wanted)
                        Accessible.name: screenLabel.text
                    }
                    StateText {
                        id: seatLabel
                        objectName: "seatLabel"
                        // In the Plan panel's units, as the panel shows the first row.
                        text: "Sit " + (root.planModel.metric, root.planModel.formatStoreValue("seat", root.store.seatingDistanceFt))
                        color: Theme.amberGold
                        font.pixelSize: Theme.caption2Size
                        font.bold: true
                    }
                    TintedSlider {
                        id: seatSlider
                        objectName: "seatSlider"
                        Layout.fillWidth: true
                        // Only the distances the room's rows can take are offered.
                        readonly property var fits: { root.planModel.revision; return root.planModel.storeRange("seat", scaleFrom, scaleTo, stepSize); }
                        scaleFrom: 8
                        scaleTo: 18
                        from: fits.length === 2 ? fits[0] : scaleFrom
                        to: fits.length === 2 ? fits[1] : scaleTo
                        stepSize: 0.5
                        tint: Theme.amberGold
                        modelValue: root.store.seatingDistanceFt
                        onMoved: root.store.seatingDistanceFt = value
                        onLimitReached: (wanted) => root.planModel.explainStoreValue("seat", wanted)
                        Accessible.name: seatLabel.text
                    }
                }

                // Why a slider stops short, or took a value back, under the slider it is about.
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    visible: screenNote.message.length > 0 || seatNote.message.length > 0
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: screenNote.message.length > 0 ? screenNote.implicitHeight : 0
                        PlanNotice {
                            id: screenNote
                            objectName: "screenNote"
                            width: parent.width
                            isError: true
                            message: root.planModel.dockMessageSource === "screen" ? root.planModel.dockMessage
                                   : screenSlider.modelValue > screenSlider.scaleTo || screenSlider.modelValue < screenSlider.scaleFrom
                                     ? "The plan's screen is " + Math.trunc(screenSlider.modelValue) + "\"; this slider covers "
                                       + screenSlider.scaleFrom + "\" to " + screenSlider.scaleTo + "\" (set it in the Plan panel)"
                                     : ""
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: seatNote.message.length > 0 ? seatNote.implicitHeight : 0
                        PlanNotice {
                            id: seatNote
                            objectName: "seatNote"
                            width: parent.width
                            isError: true
                            message: root.planModel.dockMessageSource === "seat" ? root.planModel.dockMessage
                                   : seatSlider.modelValue > seatSlider.scaleTo || seatSlider.modelValue < seatSlider.scaleFrom
                                     ? "The plan's first row is at " + root.planModel.formatStoreValue("seat", seatSlider.modelValue)
                                       + "; this slider covers " + root.planModel.formatStoreValue("seat", seatSlider.scaleFrom)
                                       + " to " + root.planModel.formatStoreValue("seat", seatSlider.scaleTo) + " (set it in the Plan panel)"
                                     : ""
                        }
                    }
                }
            }
        }
    }
}
