// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The plan's inputs, in the groups a person measures them in. The seating group grows a riser
// per row, and the speakers group shows a position per speaker only for a custom layout.
ColumnLayout {
    id: inputs
    required property var planModel
    spacing: 10

    Repeater {
        model: ["Room", "Screen & projector", "Seating"]
        delegate: PlanGroup {
            required property string modelData
            Layout.fillWidth: true
            planModel: inputs.planModel
            title: modelData
            // Re-read only when the set of fields changes (a riser per row), so a box being edited stays.
            fields: { inputs.planModel.fieldsRevision; return inputs.planModel.fields(modelData); }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            text: "Speakers"
            color: "white"
            font.family: "DejaVu Sans"
            font.pixelSize: 13
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        RowLayout {
            spacing: 12
            RadioButton {
                objectName: "speakersRecommended"
                text: "Recommended"
                checked: !inputs.planModel.speakersCustom
                onToggled: if (checked) inputs.planModel.speakersCustom = false
                font.pixelSize: 11
            }
            RadioButton {
                objectName: "speakersCustom"
                text: "Custom"
                checked: inputs.planModel.speakersCustom
                onToggled: if (checked) inputs.planModel.speakersCustom = true
                font.pixelSize: 11
            }
        }
        PlanGroup {
            Layout.fillWidth: true
            visible: inputs.planModel.speakersCustom
            planModel: inputs.planModel
            title: "Speaker positions"
            fields: { inputs.planModel.fieldsRevision; return inputs.planModel.fields("Speakers"); }
        }
    }

    PlanGroup {
        Layout.fillWidth: true
        planModel: inputs.planModel
        title: "Standards"
        fields: inputs.planModel.fields("Standards")
    }
}
