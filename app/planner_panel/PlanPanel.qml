// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel
import Cinequill.Theater

// The room planner beside the live room: it slides in from the right edge of the area it is
// placed in, holds the plan's inputs, the two to-scale drawings, the checks of every seat and
// the room's summary, and saves, opens and exports plans. The plan model lives as long as the
// panel, open or not, so the plan is restored at start and follows the store all the time.
Item {
    id: panel
    required property CinequillStore store
    property bool open: false
    readonly property alias planModel: planModel

    function toggle() { open = !open; }

    x: open ? parent.width - width : parent.width
    visible: open || slide.running
    Behavior on x {
        NumberAnimation { id: slide; duration: 220; easing.type: Easing.OutCubic }
    }

    CinequillPlanPanelModel {
        id: planModel
        store: panel.store
    }

    Shortcut {
        sequences: ["Escape"]
        enabled: panel.open
        onActivated: panel.open = false
    }

    PlanFileDialog {
        id: saveDialog
        planModel: panel.planModel
        title: "Save Plan"
        actionText: "Save"
        suggestedName: "room.cinequill-plan.json"
        nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)"]
        onChosen: (file) => planModel.savePlan(file)
    }
    PlanFileDialog {
        id: openDialog
        planModel: panel.planModel
        title: "Open Plan"
        actionText: "Open"
        saving: false
        suggestedName: "room.cinequill-plan.json"
        nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)", "All files (*)"]
        onChosen: (file) => planModel.openPlan(file)
    }
    PlanFileDialog {
        id: sheetDialog
        planModel: panel.planModel
        title: "Export Mounting Sheet"
        actionText: "Export"
        suggestedName: "mounting-sheet.pdf"
        nameFilters: ["PDF (*.pdf)"]
        onChosen: (file) => planModel.exportSheet(file)
    }

    // The panel's controls exist only while it shows: nothing of it is drawn, laid out or read
    // by a screen reader while it is closed, and the model above keeps the plan meanwhile.
    Loader {
        anchors.fill: parent
        active: panel.visible
        sourceComponent: Item {
            Component.onCompleted: unitsSwitch.forceActiveFocus()
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: Qt.rgba(0.08, 0.09, 0.12, 0.9)
                border.color: Qt.rgba(1, 1, 1, 0.16)
                border.width: 0.8
                antialiasing: true
                // Clicks and the wheel on the panel stay in the panel, not in the room under it.
                MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: (wheel) => wheel.accepted = true }
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        text: "Room Plan"
                        color: "white"
                        font.family: "DejaVu Sans"
                        font.pixelSize: 15
                        font.bold: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item { Layout.fillWidth: true }
                    Switch {
                        id: unitsSwitch
                        objectName: "planUnits"
                        text: "Metres"
                        checked: planModel.metric
                        onToggled: planModel.metric = checked
                        font.pixelSize: 11
                        Accessible.name: "Metres"
                    }
                    PlanButton {
                        objectName: "planClose"
                        text: "Close"
                        font.pixelSize: 11
                        onClicked: panel.open = false
                        Accessible.name: "Close Plan"
                    }
                }

                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    PlanButton { text: "Save Plan…"; font.pixelSize: 11; onClicked: saveDialog.open() }
                    PlanButton { text: "Open Plan…"; font.pixelSize: 11; onClicked: openDialog.open() }
                    PlanButton { text: "Export Mounting Sheet…"; font.pixelSize: 11; onClicked: sheetDialog.open() }
                }

                Text {
                    objectName: "planMessage"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: planModel.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: planModel.messageIsError ? "#ff8a80" : "#9be7c4"
                    font.family: "DejaVu Sans"
                    font.pixelSize: 11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                ScrollView {
                    id: scroller
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: availableWidth

                    ColumnLayout {
                        width: scroller.availableWidth
                        spacing: 12

                        PlanDrawings {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                        PlanInputs {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                        PlanChecks {
                            Layout.fillWidth: true
                            planModel: panel.planModel
                        }
                    }
                }
            }
        }
    }
}
