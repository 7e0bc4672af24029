// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A message that a screen reader announces when it comes: a notification shown anew for every
// new text (hidden while there is none), so the reader hears it without the focus moving.
//
//   PlanNotice { message: planModel.message; isError: planModel.messageIsError }
Text {
    id: notice
    property string message
    property bool isError: false

    function announce() {
        // Hidden and shown again: the screen reader hears a notification appear.
        visible = false;
        text = message;
        visible = message.length > 0;
    }
    onMessageChanged: announce()
    Component.onCompleted: announce()

    visible: false
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: isError ? "#ff8a80" : "#9be7c4"
    font.family: "DejaVu Sans"
    font.pixelSize: 11
    Accessible.role: Accessible.Notification
    Accessible.name: text
}
