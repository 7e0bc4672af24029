// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Controls

// A push button of the Plan panel. The application's control activation makes an assistive
// technology's press action and Return click it, exactly like the mouse and the space bar do.
Button {
    font.pixelSize: 11
}
