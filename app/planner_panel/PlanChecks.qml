// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// The answers: one row per seat with its viewing angle and a tick or a cross for each check,
// each row's riser beside the riser it needs (with "Use" to take it), and the room's summary
// with the room-mode plot. Every seat row is one accessible element whose name reads the whole
// row as a sentence, so a screen reader can walk through the seats with Tab.
ColumnLayout {
    id: checks
    required property var planModel
    spacing: 6

    component Heading: Text {
        color: "white"
        font.family: "DejaVu Sans"
        font.pixelSize: 13
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    component Cell: Text {
        color: Qt.rgba(1, 1, 1, 0.9)
        font.family: "DejaVu Sans"
        font.pixelSize: 11
        textFormat: Text.PlainText
        Accessible.ignored: true
    }

    Heading { text: "Checks" }
    Cell {
        Layout.fillWidth: true
        text: checks.planModel.checksLegend
        wrapMode: Text.Wrap
        color: Qt.rgba(1, 1, 1, 0.6)
    }

    Repeater {
        // A count, not the list: a new report re-binds the rows instead of rebuilding them.
        model: checks.planModel.seatChecks.length
        delegate: Rectangle {
            id: seatRow
            required property int index
            readonly property var modelData: checks.planModel.seatChecks[index] || ({})
            Layout.fillWidth: true
            implicitHeight: seatCells.implicitHeight + 8
            radius: 6
            color: activeFocus ? Qt.rgba(0.98, 0.74, 0.24, 0.25) : Qt.rgba(1, 1, 1, 0.05)
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.sentence ?? ""
            // The seat in focus is the one the plan view draws the lines to the speakers of.
            onActiveFocusChanged: if (activeFocus) checks.planModel.selectedSeat = index
            TapHandler { onTapped: seatRow.forceActiveFocus(Qt.MouseFocusReason) }
            Flow {
                id: seatCells
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 6
                spacing: 10
                Cell { text: seatRow.modelData.title; font.bold: true; width: 96 }
                Cell { text: seatRow.modelData.angle; width: 52 }
                Repeater {
                    model: seatRow.modelData.marks
                    delegate: Cell {
                        required property var modelData
                        text: modelData.label + " " + (modelData.state === "ok" ? "✓" : modelData.state === "fail" ? "✗" : "–")
                        color: modelData.state === "ok" ? "#7ee2a8" : modelData.state === "fail" ? "#ff8a80" : Qt.rgba(1, 1, 1, 0.5)
                    }
                }
                Cell { text: seatRow.modelData.speakers }
                Cell {
                    width: seatCells.width - 12
                    visible: text.length > 0
                    text: seatRow.modelData.troubles ?? ""
                    wrapMode: Text.Wrap
                    color: "#ff8a80"
                }
            }
        }
    }

    Heading { text: "Risers" }
    Repeater {
        // A count, not the list: a new report re-binds the rows instead of rebuilding them.
        model: checks.planModel.rowRisers.length
        delegate: RowLayout {
            id: riserRow
            required property int index
            readonly property var modelData: checks.planModel.rowRisers[index] || ({})
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                id: riserItem
                Layout.fillWidth: true
                implicitHeight: riserText.implicitHeight + 8
                radius: 6
                color: activeFocus ? Qt.rgba(0.98, 0.74, 0.24, 0.25) : Qt.rgba(1, 1, 1, 0.05)
                activeFocusOnTab: true
                Accessible.role: Accessible.ListItem
                Accessible.name: riserRow.modelData.sentence ?? ""
                Cell {
                    id: riserText
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 6
                    text: riserRow.modelData.text
                    elide: Text.ElideRight
                    color: riserRow.modelData.enough ? "#7ee2a8" : "#ff8a80"
                }
            }
            PlanButton {
                objectName: "useRiser" + riserRow.modelData.row
                text: "Use"
                visible: riserRow.modelData.canUse
                font.pixelSize: 11
                // The button goes once the row has the riser it needs: the focus goes to the
                // row's line beside it, which then says so.
                onClicked: {
                    const hadFocus = activeFocus;
                    checks.planModel.useRiser(riserRow.modelData.row);
                    if (hadFocus && !visible)
                        riserItem.forceActiveFocus(Qt.TabFocusReason);
                }
                Accessible.name: "Use " + riserRow.modelData.neededText + " for row " + riserRow.modelData.row
            }
        }
    }

    Heading { text: "Room" }
    Repeater {
        // A count, not the list: a new report re-binds the rows instead of rebuilding them.
        model: checks.planModel.summary.length
        delegate: Rectangle {
            id: summaryRow
            required property int index
            readonly property var modelData: checks.planModel.summary[index] || ({})
            Layout.fillWidth: true
            implicitHeight: summaryText.implicitHeight + 6
            radius: 6
            color: activeFocus ? Qt.rgba(0.98, 0.74, 0.24, 0.25) : "transparent"
            activeFocusOnTab: true
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.label + ": " + modelData.value
            Cell {
                id: summaryText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 6
                text: summaryRow.modelData.label + ": " + summaryRow.modelData.value
                wrapMode: Text.Wrap
                color: summaryRow.modelData.state === "fail" ? "#ff8a80" : summaryRow.modelData.state === "ok" ? "#7ee2a8" : Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
    CinequillPlanDrawing {
        objectName: "roomModePlot"
        Layout.fillWidth: true
        Layout.preferredHeight: 150
        planModel: checks.planModel
        view: CinequillPlanDrawing.RoomModes
        Accessible.role: Accessible.Graphic
        Accessible.name: "Room modes up to 200 Hz, Schroeder frequency " + checks.planModel.schroederText
    }
}
