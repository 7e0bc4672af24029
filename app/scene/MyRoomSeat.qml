// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// One seat of the user's room: the recliner model widened or narrowed to the plan's seat width
// (or a plain chair when there is no model file), with its footrest swinging with the showcase's
// spring. The node stands on its riser under the seat's upright eye; the chair stands so that
// eye is above its cushion, a hand's breadth in front of the backrest. Tinted when a check of
// the seat fails. A click on any of its parts finds seatRow and seatNumber up the node tree.
Node {
    id: seatNode
    required property string nodeId
    required property vector3d nodePosition
    required property vector3d nodeSize
    // The reclined eye, in the room's coordinates.
    required property vector3d nodeTarget
    required property bool failed
    required property int row
    required property int seat
    // The recliner model's parts (FabModelFile.parts), or none.
    property var recliner: []
    property Coordinator coordinator
    property color failTint
    // Shapes shared by every seat: the footrest, and the cushion and back of the plain chair.
    property Geometry footrestShape
    property Geometry cushionShape
    property Geometry backShape
    readonly property int seatRow: row
    readonly property int seatNumber: seat
    objectName: nodeId
    position: nodePosition

    function tinted(color) {
        return failed ? Qt.tint(color, failTint) : color;
    }

    // How far the footrests are out, from 0 (closed) to 1 (fully open, 0.72 rad of the spring).
    readonly property real reclined: coordinator ? Math.min(1, Math.max(0, coordinator.footrestPitchDeg / (-0.72 * 1.45 * 180 / Math.PI))) : 0

    // The eyes' height above the riser, from upright to reclined as the footrests come out.
    readonly property real eyeHeight: nodeSize.y + (nodeTarget.y - nodePosition.y - nodeSize.y) * reclined

    // The model's seat is 0.88 m wide between the middles of its arm rests, and its back 1.17 m
    // tall: it is made as wide as the plan's seat, and just lower than the eyes, so a head shows
    // over the back in front as the sightline check takes it, upright or reclined. Reclining, the
    // chair goes back and down with the eyes, as a recliner's back does.
    Node {
        z: -0.25 + seatNode.nodeSize.z * seatNode.reclined
        scale: Qt.vector3d(seatNode.nodeSize.x / 0.88, Math.max(0.3, seatNode.eyeHeight - 0.05) / 1.17, 1)

        Repeater3D {
            model: seatNode.recliner
            delegate: Model {
                required property var modelData
                pickable: true
                geometry: modelData.geometry
                materials: PrincipledMaterial {
                    alphaMode: PrincipledMaterial.Opaque
                    baseColor: seatNode.tinted(modelData.baseColor)
                    metalness: modelData.metalness
                    roughness: modelData.roughness
                }
            }
        }

        // Without the model file: a cushion and a back.
        Model {
            visible: seatNode.recliner.length === 0
            pickable: true
            geometry: seatNode.cushionShape
            position: Qt.vector3d(0, 0.21, 0.08)
            materials: PrincipledMaterial {
                alphaMode: PrincipledMaterial.Opaque
                baseColor: seatNode.tinted(Qt.rgba(0.34, 0.16, 0.10, 1))
                roughness: 0.62
                metalness: 0
            }
        }
        Model {
            visible: seatNode.recliner.length === 0
            pickable: true
            geometry: seatNode.backShape
            position: Qt.vector3d(0, 0.79, 0.42)
            eulerRotation: Qt.vector3d(12.6, 0, 0)
            materials: PrincipledMaterial {
                alphaMode: PrincipledMaterial.Opaque
                baseColor: seatNode.tinted(Qt.rgba(0.34, 0.16, 0.10, 1))
                roughness: 0.62
                metalness: 0
            }
        }

        // The footrest's hinge, where the showcase row has it; it swings with the spring.
        Node {
            position: Qt.vector3d(0, 0.36, -0.34)
            eulerRotation: Qt.vector3d(seatNode.coordinator ? seatNode.coordinator.footrestPitchDeg : 0, 0, 0)
            Model {
                objectName: "footrest"
                pickable: true
                geometry: seatNode.footrestShape
                position: Qt.vector3d(0, -0.2, 0)
                materials: PrincipledMaterial {
                    alphaMode: PrincipledMaterial.Opaque
                    baseColor: seatNode.tinted(Qt.rgba(0.34, 0.16, 0.10, 1))
                    roughness: 0.5
                    metalness: 0
                }
            }
        }
    }
}
