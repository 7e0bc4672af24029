// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

// A slider whose filled part and knob carry the tint. It shows `modelValue` (held to its
// range) and reports every change the user makes with moved(), however it is made: a drag, the
// arrow keys, Page Up/Page Down (a fifth of the range in whole steps), Home/End, or a value
// set over the accessibility interface. The host writes its model in onMoved.
//
// Its track is drawn for the scale from `scaleFrom` to `scaleTo`; `from` and `to` may be a part
// of it (the values that fit just now), and only that part is offered: the knob, the keys and
// the accessibility interface stop at its ends, and the rest of the track is drawn faint. A
// push against an end that is short of the scale's is reported with limitReached(), with the
// value that was asked for, so the host can say why.
Slider {
    id: slider
    property color tint: "white"
    property real modelValue
    property real scaleFrom: from
    property real scaleTo: to
    signal limitReached(real wanted)

    // The part of the track for `from` to `to`, inside the whole scale's track.
    readonly property real trackInset: 6
    readonly property real trackWidth: Math.max(0, width - 2 * trackInset)
    readonly property real scaleSpan: Math.max(1e-9, scaleTo - scaleFrom)
    leftPadding: trackInset + trackWidth * Math.max(0, from - scaleFrom) / scaleSpan
    rightPadding: trackInset + trackWidth * Math.max(0, scaleTo - to) / scaleSpan
    // Read by the accessibility interface, which knows no from/to.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    readonly property int pageSteps: Math.max(1, Math.round((to - from) / 5 / stepSize))

    // False while the slider is being built and while a key press walks several steps.
    property bool reportsChanges: false

    value: modelValue
    snapMode: Slider.SnapAlways
    implicitHeight: 22
    // Not from its paddings, which follow its width: a layout would feed one into the other.
    implicitWidth: 200
    Accessible.role: Accessible.Slider
    Component.onCompleted: reportsChanges = true

    // Drags and the arrow keys report themselves (the slider is pressed meanwhile); any other
    // change that does not come from the model was made from outside, such as a screen reader.
    onValueChanged: {
        if (reportsChanges && !pressed && value !== Math.min(Math.max(modelValue, from), to))
            moved()
    }
    // A drag held against an end that stops short of the scale.
    onPressedChanged: pushedAtEnd = false
    property bool pushedAtEnd: false
    onMoved: {
        if (!pressed || pushedAtEnd)
            return
        if (value >= to && to < scaleTo) {
            pushedAtEnd = true
            limitReached(to + stepSize)
        } else if (value <= from && from > scaleFrom) {
            pushedAtEnd = true
            limitReached(from - stepSize)
        }
    }

    // Walks whole steps with increase()/decrease(), which leave the binding to modelValue in
    // place, and reports the change once.
    function stepBy(steps) {
        const before = value
        // Past an end that stops short of the scale: say so instead.
        if (steps > 0 && value >= to && to < scaleTo)
            limitReached(to + stepSize)
        else if (steps < 0 && value <= from && from > scaleFrom)
            limitReached(from - stepSize)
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
        // Left and Right do what Up and Down do (the slider's own stop silently at an end).
        case Qt.Key_Right: stepBy(1); break;
        case Qt.Key_Left: stepBy(-1); break;
        case Qt.Key_Up: stepBy(1); break;
        case Qt.Key_Down: stepBy(-1); break;
        case Qt.Key_PageUp: stepBy(pageSteps); break;
        case Qt.Key_PageDown: stepBy(-pageSteps); break;
            case Qt.Key_Home: stepBy(-Math.max(all, 1)); break;
        case Qt.Key_End: stepBy(Math.max(all, 1)); break;
        default: return;
        }
        event.accepted = true
    }

    background: Item {
        x: slider.trackInset
        y: slider.topPadding + slider.availableHeight / 2 - height / 2
        width: slider.trackWidth
        height: 4
        // The whole scale, faint; the part that is offered, brighter; the filled part, tinted.
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.07)
        }
        Rectangle {
            x: slider.leftPadding - slider.trackInset
            width: slider.availableWidth
            height: parent.height
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.18)
        }
        Rectangle {
            width: slider.leftPadding - slider.trackInset + slider.visualPosition * slider.availableWidth
            height: parent.height
            radius: 2
            color: slider.tint
        }
        // The ends short of the scale's, marked.
        Repeater {
            model: [
                { shown: slider.from > slider.scaleFrom, at: slider.leftPadding - slider.trackInset },
                { shown: slider.to < slider.scaleTo, at: slider.leftPadding - slider.trackInset + slider.availableWidth }
            ]
            delegate: Rectangle {
                required property var modelData
                visible: modelData.shown
                x: modelData.at - 1
                y: -5
                width: 2
                height: 14
                color: Qt.rgba(1, 1, 1, 0.6)
            }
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
