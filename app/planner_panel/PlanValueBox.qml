// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import Cinequill.PlannerPanel

// One value of the plan in a spin box. What is typed is taken a moment after the last key, or
// at once on Enter or when the focus leaves (a length in either unit, "11' 6\"", "3.5 m");
// Up and Down move a step, Page Up and Page Down ten, and so do the arrows beside it and the
// wheel while the box has the focus. Escape while typing puts the plan's value back. A value
// the plan refuses leaves the plan as it was and the panel's message says why; the box then
// shows the plan's value again once the typing is over.
CinequillPlanValueBox {
    id: box
    implicitWidth: 150
    implicitHeight: 28
    // The accessible interface is the box's own (a spin box in the shown unit); this makes the
    // box one element of the accessibility tree.
    Accessible.role: Accessible.SpinBox
    Accessible.name: label
    editor: input

    // From the first key typed until the text is taken or thrown away; meanwhile the plan's
    // changes do not overwrite what is being typed.
    property bool typing: false
    // The panel draws a ring around the box that has the keyboard focus.
    readonly property bool visualFocus: input.activeFocus

    function finishTyping() {
        pause.stop();
        if (typing)
            box.setText(input.text);
        typing = false;
        input.text = box.text;
    }
    function step(steps) {
        finishTyping();
        box.stepBy(steps);
    }

    onTextChanged: if (!typing) input.text = text

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#16181f"
        border.width: box.visualFocus ? 2 : 1
        border.color: box.visualFocus ? Qt.rgba(0.98, 0.74, 0.24, 1) : Qt.rgba(1, 1, 1, 0.25)
    }

    TextInput {
        id: input
        anchors.left: parent.left
        anchors.right: arrows.left
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        clip: true
        color: "white"
        selectionColor: Qt.rgba(0.98, 0.74, 0.24, 0.6)
        selectedTextColor: "black"
        selectByMouse: true
        font.family: "DejaVu Sans"
        font.pixelSize: 12
        inputMethodHints: Qt.ImhNoPredictiveText
        // The box speaks for it.
        Accessible.ignored: true
        Component.onCompleted: text = box.text

        onTextEdited: {
            box.typing = true;
            pause.restart();
        }
        onEditingFinished: box.finishTyping()
        onActiveFocusChanged: if (activeFocus) selectAll()

        // Escape while typing is the box's own; otherwise it goes on and closes the panel.
        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && box.typing
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Up: box.step(1); break;
            case Qt.Key_Down: box.step(-1); break;
            case Qt.Key_PageUp: box.step(10); break;
            case Qt.Key_PageDown: box.step(-10); break;
            case Qt.Key_Escape:
                if (!box.typing)
                    return;
                pause.stop();
                box.typing = false;
                input.text = box.text;
                input.selectAll();
                break;
            default: return;
            }
            event.accepted = true;
        }
    }

    // Takes what is being typed after a pause, and leaves the text as it is typed.
    Timer {
        id: pause
        interval: 700
        onTriggered: if (box.typing) box.setText(input.text)
    }

    Column {
        id: arrows
        anchors.right: parent.right
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: [{ glyph: "▲", steps: 1 }, { glyph: "▼", steps: -1 }]
            delegate: Text {
                required property var modelData
                width: 16
                height: 12
                text: modelData.glyph
                color: arrowArea.pressed ? Qt.rgba(0.98, 0.74, 0.24, 1) : Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 8
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
                MouseArea {
                    id: arrowArea
                    anchors.fill: parent
                    onClicked: box.step(parent.modelData.steps)
                    onPressAndHold: repeat.start()
                    onReleased: repeat.stop()
                    Timer {
                        id: repeat
                        interval: 80
                        repeat: true
                        onTriggered: box.step(arrowArea.parent.modelData.steps)
                    }
                }
            }
        }
    }

    WheelHandler {
        enabled: box.visualFocus
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => box.step(event.angleDelta.y > 0 ? 1 : -1)
    }
}
