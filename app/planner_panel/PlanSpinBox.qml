// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// One value of the plan: a spin box in the panel's units whose steps are centimetres or half
// inches for lengths and the field's last decimal for other numbers. The plan keeps SI values;
// this box only shows them. Typing, the arrow keys, the wheel and an assistive technology's
// value change all end in the model's setValue, which refuses values the plan cannot take (the
// box then springs back and the panel says why).
SpinBox {
    id: box
    required property var planModel
    required property var field   // {key, label, kind: "length" | "number", min, max, decimals, suffix}

    readonly property bool isLength: field.kind === "length"
    readonly property real unitSize: isLength ? planModel.lengthStep : Math.pow(10, -field.decimals)
    // What the plan holds now, in steps; re-read whenever the plan or the units change.
    readonly property int planSteps: {
        planModel.revision;
        return Math.round(planModel.value(field.key) / unitSize);
    }

    from: Math.round(field.min / unitSize)
    to: Math.round(field.max / unitSize)
    value: planSteps
    editable: true
    wheelEnabled: true
    implicitWidth: 150
    font.pixelSize: 12
    // Feet and inches need more than digits.
    validator: RegularExpressionValidator {
        regularExpression: /[-+0-9.,'" a-z′″]{0,24}/
    }
    inputMethodHints: Qt.ImhNoPredictiveText
    textFromValue: (steps) => box.isLength ? planModel.formatLength(steps * box.unitSize)
                                           : planModel.formatNumber(steps * box.unitSize, box.field.decimals)
                                             + (box.field.suffix ? " " + box.field.suffix : "")
    valueFromText: (text) => {
        const parsed = box.isLength ? planModel.parseLength(text) : planModel.parseNumber(text);
        return isNaN(parsed) ? box.planSteps : Math.round(parsed / box.unitSize);
    }
    // Every way the value changes comes here; a change that is the plan's own is not sent back.
    onValueChanged: {
        if (value !== planSteps && !planModel.setValue(field.key, value * unitSize))
            value = Qt.binding(() => box.planSteps);
    }

    Accessible.name: field.label
    Accessible.description: textFromValue(value)
}
