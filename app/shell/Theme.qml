// SPDX-License-Identifier: GPL-3.0-or-later
pragma Singleton
import QtQuick

// The window's look: its accent, the named colours in their dark-scheme variants, the
// translucent panel material and the text styles, in points (logical pixels).
QtObject {
    // The window's accent.
    readonly property color amberGold: Qt.rgba(0.98, 0.74, 0.24, 1)
    readonly property color mint: Qt.rgba(0.40, 0.83, 0.81, 1)
    readonly property color orange: Qt.rgba(1.0, 0.62, 0.04, 1)
    readonly property color cyan: Qt.rgba(0.39, 0.82, 1.0, 1)

    // Ultra-thin translucent material: the room shows through, the text stays readable.
    readonly property color material: Qt.rgba(0.10, 0.11, 0.15, 0.58)
    readonly property color panelStroke: Qt.rgba(1, 1, 1, 0.16)
    readonly property real panelStrokeWidth: 0.8

    // Text styles.
    readonly property string fontFamily: "DejaVu Sans"
    readonly property int titleSize: 19
    readonly property int captionSize: 12
    readonly property int caption2Size: 11
    readonly property int badgeCaptionSize: 9
}
