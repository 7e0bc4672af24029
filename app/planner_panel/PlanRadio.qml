// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// One answer of a choice the plan holds (the speaker layout). It shows the plan's answer, not
// its own: a click, Space, Enter or an assistive technology's action asks the plan through
// chosen(), and whatever the plan then holds is what it shows, refused or not. Left and Right
// (Up and Down too) move to the neighbouring answer and choose it, as in any radio group.
RadioButton {
    id: radio
    // Whether the plan holds this answer.
    required property bool planChecked
    signal chosen()

    checked: planChecked
    // The plan keeps the answers apart; an exclusive group would uncheck the other answer on a
    // click the plan then refuses.
    autoExclusive: false
    font.pixelSize: 11
    palette.windowText: "white"

    onClicked: {
        if (!planChecked)
            chosen();
        // A click flips the check for a moment; the plan's answer is what stays.
        checked = Qt.binding(() => radio.planChecked);
    }

    function neighbour(forward) {
        const siblings = parent ? parent.children : [];
        const radios = [];
        for (let i = 0; i < siblings.length; ++i) {
            if (siblings[i] !== null && siblings[i].planChecked !== undefined && siblings[i].visible && siblings[i].enabled)
                radios.push(siblings[i]);
        }
        const at = radios.indexOf(radio);
        return radios.length > 1 ? radios[(at + (forward ? 1 : radios.length - 1)) % radios.length] : null;
    }
    Keys.onPressed: (event) => {
        const forward = event.key === Qt.Key_Right || event.key === Qt.Key_Down;
        const back = event.key === Qt.Key_Left || event.key === Qt.Key_Up;
        if (!forward && !back)
            return;
        const next = neighbour(forward);
        if (next) {
            next.forceActiveFocus(Qt.TabFocusReason);
            next.clicked();
        }
        event.accepted = true;
    }
}
