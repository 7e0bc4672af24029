// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// The plan view and the section, to scale, side by side when the panel is wide and one above
// the other when it is not. Hovering a seat or a speaker shows its numbers.
GridLayout {
    id: drawings
    required property var planModel
    columns: width > 700 ? 2 : 1
    columnSpacing: 8
    rowSpacing: 8

    Repeater {
        model: [
            { view: CinequillPlanDrawing.PlanView, name: "Plan view" },
            { view: CinequillPlanDrawing.SectionView, name: "Section" }
        ]
        delegate: Rectangle {
            id: frame
            required property var modelData
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(180, Math.min(300, width * 0.62))
            radius: 8
            color: "white"
            CinequillPlanDrawing {
                id: drawing
                objectName: frame.modelData.view === CinequillPlanDrawing.PlanView ? "planViewDrawing" : "sectionDrawing"
                anchors.fill: parent
                anchors.margins: 4
                planModel: drawings.planModel
                view: frame.modelData.view
                Accessible.role: Accessible.Graphic
                Accessible.name: frame.modelData.name
                HoverHandler {
                    id: hover
                }
                ToolTip.visible: hover.hovered && tipText.length > 0
                ToolTip.text: tipText
                ToolTip.delay: 200
                readonly property string tipText: hover.hovered ? drawing.tooltipAt(hover.point.position) : ""
            }
        }
    }
}
