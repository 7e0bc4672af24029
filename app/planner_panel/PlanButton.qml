// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// A push button of the Plan panel. An assistive technology's press action clicks it, exactly
// like the mouse, the space bar or Return do.
Button {
    font.pixelSize: 11
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
