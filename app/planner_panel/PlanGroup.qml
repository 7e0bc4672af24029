// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// One group of the plan's inputs under its heading: the group's own choice when it has one
// (the speaker layout), then a label beside its box for each field, in as many columns as the
// panel's width allows. The fields come from the model's list for the group, which keeps the
// boxes of the fields that stay when others come and go.
ColumnLayout {
    id: group
    required property var planModel
    required property string title
    // Shown between the heading and the fields, or null.
    property Component choice: null
    readonly property var fieldList: planModel.fieldList(title)
    readonly property int labelWidth: 190
    readonly property int cellWidth: labelWidth + 8 + 150
    readonly property int columnGap: 28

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

    Loader {
        Layout.fillWidth: true
        active: group.choice !== null
        sourceComponent: group.choice
        visible: active
    }

    // Cells of one width, as many to a line as fit: a label always sits beside its own box.
    Flow {
        Layout.fillWidth: true
        visible: group.fieldList && group.fieldList.count > 0
        spacing: 4
        Repeater {
            model: group.fieldList
            delegate: RowLayout {
                id: cell
                required property string key
                required property string label
                width: group.cellWidth + group.columnGap
                spacing: 8
                Text {
                    Layout.preferredWidth: group.labelWidth
                    text: cell.label
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.family: "DejaVu Sans"
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    // The box carries the label as its name.
                    Accessible.ignored: true
                    MouseArea {
                        anchors.fill: parent
                        onClicked: box.forceActiveFocus(Qt.MouseFocusReason)
                    }
                }
                PlanValueBox {
                    id: box
                    objectName: "plan:" + cell.key
                    planModel: group.planModel
                    key: cell.key
                }
            }
        }
    }
}
