// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Cinequill.PlannerPanel

// The plan view and the section, to scale, side by side when the panel is wide and one above
// the other when it is not. Hovering a seat, a speaker or the projector shows its numbers in a
// tip beside it; with the keyboard, a drawing takes the focus and the arrow keys walk through
// the same places, each one's numbers shown in the tip and read out as the drawing's name.
// Tips stay inside `viewport` (the part of the panel the drawings scroll in), so they never
// cover the panel's buttons or its message.
GridLayout {
    id: drawings
    required property var planModel
    // The visible part of the panel's scrolling area, as an item.
    property Item viewport: null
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
            border.width: drawing.activeFocus ? 3 : 0
            border.color: Qt.rgba(0.98, 0.74, 0.24, 1)

            CinequillPlanDrawing {
                id: drawing
                objectName: frame.modelData.view === CinequillPlanDrawing.PlanView ? "planViewDrawing" : "sectionDrawing"
                anchors.fill: parent
                anchors.margins: 4
                planModel: drawings.planModel
                view: frame.modelData.view
                activeFocusOnTab: true

                // The place the keyboard is on, or -1.
                property int current: -1
                readonly property int hovered: {
                    hitCount;
                    if (!hover.hovered)
                        return -1;
                    for (let i = hitCount - 1; i >= 0; --i) {
                        const area = hitArea(i);
                        if (hover.point.position.x >= area.x && hover.point.position.x <= area.x + area.width &&
                            hover.point.position.y >= area.y && hover.point.position.y <= area.y + area.height)
                            return i;
                    }
                    return -1;
                }
                readonly property int shown: hovered >= 0 ? hovered : activeFocus ? current : -1
                onHitCountChanged: if (current >= hitCount) current = hitCount - 1
                onActiveFocusChanged: if (activeFocus && current < 0 && hitCount > 0) current = 0
                // A seat the keyboard is on in the plan view is the one its lines to the speakers are drawn for.
                onCurrentChanged: {
                    if (view === CinequillPlanDrawing.PlanView && current >= 0 && current < planModel.seatChecks.length)
                        planModel.selectedSeat = current;
                }

                Accessible.role: Accessible.Graphic
                Accessible.name: current >= 0 && activeFocus ? frame.modelData.name + ": " + hitText(current)
                                                             : frame.modelData.name
                Accessible.description: "Arrow keys walk through the seats and speakers"

                Keys.onPressed: (event) => {
                    if (hitCount === 0)
                        return;
                    switch (event.key) {
                    case Qt.Key_Right: case Qt.Key_Down: current = (current + 1) % hitCount; break;
                    case Qt.Key_Left: case Qt.Key_Up: current = (current + hitCount - 1) % hitCount; break;
                    case Qt.Key_Home: current = 0; break;
                    case Qt.Key_End: current = hitCount - 1; break;
                    default: return;
                    }
                    event.accepted = true;
                }

                HoverHandler {
                    id: hover
                }

                // The place's outline while the keyboard is on it.
                Rectangle {
                    readonly property rect area: drawing.activeFocus && drawing.current >= 0 ? drawing.hitArea(drawing.current)
                                                                                           : Qt.rect(0, 0, 0, 0)
                    visible: area.width > 0
                    x: area.x - 2
                    y: area.y - 2
                    width: area.width + 4
                    height: area.height + 4
                    color: "transparent"
                    border.width: 2
                    border.color: Qt.rgba(0.98, 0.74, 0.24, 1)
                    radius: 3
                }

                ToolTip {
                    id: tip
                    objectName: "drawingTip"
                    readonly property rect area: drawing.shown >= 0 ? drawing.hitArea(drawing.shown) : Qt.rect(0, 0, 0, 0)
                    visible: drawing.shown >= 0 && text.length > 0
                    text: drawing.shown >= 0 ? drawing.hitText(drawing.shown) : ""
                    delay: drawing.hovered >= 0 ? 200 : 0
                    width: Math.min(implicitWidth, 320)
                    // Beside the place: to its right when there is room in the viewport, else to
                    // its left; its top level with the place, held inside the viewport.
                    readonly property rect room: {
                        drawings.viewport; drawing.width; drawing.height;
                        const port = drawings.viewport;
                        if (!port)
                            return Qt.rect(0, 0, drawing.width, drawing.height);
                        const top = port.mapToItem(drawing, 0, 0);
                        return Qt.rect(top.x, top.y, port.width, port.height);
                    }
                    x: area.x + area.width + 8 + width <= room.x + room.width ? area.x + area.width + 8
                                                                              : Math.max(room.x, area.x - 8 - width)
                    y: Math.max(room.y, Math.min(area.y, room.y + room.height - height))
                    contentItem: Text {
                        text: tip.text
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: "DejaVu Sans"
                        font.pixelSize: 11
                    }
                    background: Rectangle {
                        radius: 6
                        color: "#262a33"
                        border.color: Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }
    }
}
