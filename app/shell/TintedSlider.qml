// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// A slider whose filled part and knob carry the tint. It shows `modelValue` (held to its
// range) and reports every change the user makes with moved(), however it is made: a drag, the
// arrow keys, Page Up/Page Down (a fifth of the range in whole steps), Home/End, or a value
// set over the accessibility interface. The host writes its model in onMoved.
Slider {
    id: slider
    property color tint: "white"
    property real modelValue
    // Read by the accessibility interface, which knows no from/to.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    readonly property int pageSteps: Math.max(1, Math.round((to - from) / 5 / stepSize))

    // False while the slider is being built and while a key press walks several steps.
    property bool reportsChanges: false

    value: modelValue
    snapMode: Slider.SnapAlways
    implicitHeight: 22
    Accessible.role: Accessible.Slider
    Component.onCompleted: reportsChanges = true

    // Drags and the arrow keys report themselves (the slider is pressed meanwhile); any other
    // change that does not come from the model was made from outside, such as a screen reader.
    onValueChanged: {
        if (reportsChanges && !pressed && value !== Math.min(Math.max(modelValue, from), to))
            moved()
    }

    // Walks whole steps with increase()/decrease(), which leave the binding to modelValue in
    // place, and reports the change once.
    function stepBy(steps) {
        const before = value
        reportsChanges = false
        for (let i = 0; i < Math.abs(steps); ++i) {
            if (steps > 0)
                increase()
            else
                decrease()
        }
        reportsChanges = true
        if (value !== before)
            moved()
    }
    Keys.onPressed: (event) => {
        const all = Math.ceil((to - from) / stepSize)
        switch (event.key) {
        // Left and Right are the slider's own; Up and Down do the same.
        case Qt.Key_Up: stepBy(1); break;
        case Qt.Key_Down: stepBy(-1); break;
        case Qt.Key_PageUp: stepBy(pageSteps); break;
        case Qt.Key_PageDown: stepBy(-pageSteps); break;
        case Qt.Key_Home: stepBy(-all); break;
        case Qt.Key_End: stepBy(all); break;
        default: return;
        }
        event.accepted = true
    }

    background: Item {
        x: slider.leftPadding
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.availableWidth
        height: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.18)
        }
        Rectangle {
            width: slider.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: slider.tint
        }
    }
    handle: Rectangle {
        x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: 18
        height: 18
        radius: 9
        color: "white"
        border.width: 2
        border.color: slider.tint
        scale: slider.pressed ? 1.1 : 1.0
    }
}
