// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// A chamfered box of the room: size is width × height × length in metres.
Model {
    id: shape
    property vector3d size: Qt.vector3d(1, 1, 1)
    property real chamfer: 0
    geometry: ChamferedBoxGeometry {
        width: shape.size.x
        height: shape.size.y
        length: shape.size.z
        chamferRadius: shape.chamfer
    }
}
