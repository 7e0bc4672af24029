// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The plan's inputs, one PlanGroup per group of the model, in the model's order. A group with
// a choice of its own names it here (the screen: whether it lets sound through; the speakers:
// their layout, then the recommended placement or positions of one's own); every other group
// is its fields alone, so a new group of the model shows up without anything added here.
ColumnLayout {
    id: inputs
    required property var planModel
    spacing: 12

    readonly property var choices: ({ "Screen & projector": screenChoice, "Speakers": speakerChoice })

    Repeater {
        model: inputs.planModel.groups
        delegate: PlanGroup {
            required property string modelData
            Layout.fillWidth: true
            planModel: inputs.planModel
            title: modelData
            choice: inputs.choices[modelData] ?? null
        }
    }

    Component {
        id: screenChoice
        PlanSwitch {
            objectName: "screenTransparent"
            text: "Acoustically transparent"
            planChecked: inputs.planModel.screenTransparent
            onToggledByUser: (on) => inputs.planModel.screenTransparent = on
            Accessible.name: text
        }
    }
    Component {
        id: speakerChoice
        Column {
            width: parent ? parent.width : implicitWidth
            spacing: 6
            PlanLayoutPicker { planModel: inputs.planModel }
            Loader { sourceComponent: speakerLayout }
        }
    }
    Component {
        id: speakerLayout
        Row {
            spacing: 12
            PlanRadio {
                objectName: "speakersRecommended"
                text: "Recommended"
                planChecked: !inputs.planModel.speakersCustom
                onChosen: inputs.planModel.speakersCustom = false
            }
            PlanRadio {
                objectName: "speakersCustom"
                text: "Custom"
                planChecked: inputs.planModel.speakersCustom
                onChosen: inputs.planModel.speakersCustom = true
            }
        }
    }
}
