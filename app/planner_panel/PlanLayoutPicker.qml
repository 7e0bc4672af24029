// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// The speaker layout the plan is built for: one answer per layout, in the model's order. Like
// every answer of the plan, each shows what the plan holds: a layout the plan cannot take is
// refused with a message and the plan's own stays checked. Changing the layout keeps speakers
// of one's own where both layouts have them (see the model's speakerLayout).
Column {
    id: picker
    required property var planModel
    width: parent ? parent.width : implicitWidth
    spacing: 2

    Text {
        text: "Speaker layout"
        color: Qt.rgba(1, 1, 1, 0.85)
        font.family: "DejaVu Sans"
        font.pixelSize: 11
        // Each answer says it in its own name.
        Accessible.ignored: true
    }
    Flow {
        width: picker.width
        spacing: 10
        Repeater {
            model: picker.planModel.speakerLayouts
            delegate: PlanRadio {
                required property string modelData
                objectName: "speakerLayout:" + modelData
                text: modelData
                planChecked: picker.planModel.speakerLayout === modelData
                onChosen: picker.planModel.speakerLayout = modelData
                Accessible.name: "Layout " + modelData
            }
        }
    }
}
