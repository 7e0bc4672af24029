// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// A glowing truncated cone (top radius at +y). It neither casts nor receives shadows: it
// stands for light in the air, not for a solid.
Model {
    id: shape
    property real topRadius: 0
    property real bottomRadius: 1
    property real coneHeight: 1
    castsShadows: false
    receivesShadows: false
    geometry: TruncatedConeGeometry {
        topRadius: shape.topRadius
        bottomRadius: shape.bottomRadius
        height: shape.coneHeight
    }
}
