// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One group of the plan's inputs under its heading: a label and a spin box per field, in as
// many columns as the panel's width allows.
ColumnLayout {
    id: group
    required property var planModel
    required property string title
    required property var fields
    readonly property int columns: Math.max(1, Math.floor(width / 300))

    spacing: 6

    Text {
        text: group.title
        color: "white"
        font.family: "DejaVu Sans"
        font.pixelSize: 13
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    GridLayout {
        Layout.fillWidth: true
        columns: group.columns * 2
        columnSpacing: 8
        rowSpacing: 4
        Repeater {
            model: group.fields
            delegate: Item {
                id: cell
                required property var modelData
                Layout.fillWidth: true
                Layout.columnSpan: 2
                implicitHeight: Math.max(label.implicitHeight, spin.implicitHeight)
                implicitWidth: 290
                Text {
                    id: label
                    anchors.left: parent.left
                    anchors.right: spin.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.modelData.label
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.family: "DejaVu Sans"
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                PlanSpinBox {
                    id: spin
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    planModel: group.planModel
                    field: cell.modelData
                    objectName: "plan:" + cell.modelData.key
                }
            }
        }
    }
}
