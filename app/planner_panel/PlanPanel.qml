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

    // How far the panel is in, from 0 (out of sight past the right edge) to 1. Only opening and
    // closing animate: the window's layout settling at start, or a resize, moves it at once,
    // and a closed panel is never shown, not even for the length of a slide.
    property real shown: open ? 1 : 0
    Behavior on shown {
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }
    x: parent.width - width * shown
    visible: shown > 0

    CinequillPlanPanelModel {
        id: planModel
        store: panel.store
    }

    Shortcut {
        sequences: ["Escape"]
        enabled: panel.open
        onActivated: panel.open = false
    }

    // Saving, opening and exporting share one file dialog, made the first time a file is asked
    // for: it brings the desktop's file dialog with it, which nothing needs before that.
    Loader {
        id: fileDialog
        property var chosenAction: null

        function ask(request) {
            if (!item)
                setSource("PlanFileDialog.qml", { planModel: panel.planModel });
            item.title = request.title;
            item.actionText = request.actionText;
            item.saving = request.saving;
            item.suggestedName = request.suggestedName;
            item.nameFilters = request.nameFilters;
            chosenAction = request.chosenAction;
            item.open();
        }

        Connections {
            target: fileDialog.item
            function onChosen(file) { fileDialog.chosenAction(file) }
        }
    }

    function savePlan() {
        fileDialog.ask({
            title: "Save Plan", actionText: "Save", saving: true,
            suggestedName: "room.cinequill-plan.json",
            nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)"],
            chosenAction: (file) => planModel.savePlan(file)
        });
    }
    function openPlan() {
        fileDialog.ask({
            title: "Open Plan", actionText: "Open", saving: false,
            suggestedName: "room.cinequill-plan.json",
            nameFilters: ["Cinequill plans (*.cinequill-plan.json)", "JSON (*.json)", "All files (*)"],
            chosenAction: (file) => planModel.openPlan(file)
        });
    }
    function exportSheet() {
        fileDialog.ask({
            title: "Export Mounting Sheet", actionText: "Export", saving: true,
            suggestedName: "mounting-sheet.pdf",
            nameFilters: ["PDF (*.pdf)"],
            chosenAction: (file) => planModel.exportSheet(file)
        });
    }
    function exportDxf() {
        fileDialog.ask({
            title: "Export DXF", actionText: "Export", saving: true,
            suggestedName: "room-plan.dxf",
            nameFilters: ["DXF drawings (*.dxf)"],
            chosenAction: (file) => planModel.exportDxf(file)
        });
    }
    function exportSvg() {
        fileDialog.ask({
            title: "Export SVG", actionText: "Export", saving: true,
            suggestedName: "room-plan.svg",
            nameFilters: ["SVG drawings (*.svg)"],
            chosenAction: (file) => planModel.exportSvg(file)
        });
    }
    function exportModel() {
        fileDialog.ask({
            title: "Export 3D Model", actionText: "Export", saving: true,
            suggestedName: "room.glb",
            nameFilters: ["glTF models (*.glb)"],
            chosenAction: (file) => planModel.exportModel(file)
        });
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
                    // While a file is written or read (on a worker: the rest of the panel stays
                    // live), the file actions wait; the message below says what is going on.
                    PlanButton { text: "Save Plan…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.savePlan() }
                    PlanButton { text: "Open Plan…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.openPlan() }
                    PlanButton { text: "Export Mounting Sheet…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportSheet() }
                    PlanButton { text: "Export DXF…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportDxf() }
                    PlanButton { text: "Export SVG…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportSvg() }
                    PlanButton { text: "Export 3D model…"; font.pixelSize: 11; enabled: !planModel.fileBusy; onClicked: panel.exportModel() }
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
