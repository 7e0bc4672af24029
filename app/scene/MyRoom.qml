// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene
import Cinequill.Theater

// The user's room, built to scale from the plan (MyRoomScene): floor, walls and ceiling, the
// screen, a riser per row, every seat, speaker and subwoofer, the height speakers' cones, the
// projector and its beam. Whatever the planner's checks fail is tinted with the Plan panel's red.
// The walls and the ceiling face inward, so from the orbit the near ones are cut away; from a
// seat the room is closed. Its materials are set up like the showcase room's, so both draw with
// the same shaders.
Node {
    id: myRoom
    objectName: "myRoom"
    required property MyRoomScene scene
    required property Coordinator coordinator
    required property CinequillStore store
    required property var wallMaterial
    // The single recliner's and the projector's model files, or empty URLs.
    required property url reclinerSource
    required property url projectorSource
    readonly property alias atmosRoot: atmosRoot
    readonly property alias beam: beam

    // The Plan panel's red, for what fails a check.
    readonly property color failTint: Qt.rgba(1.0, 0.54, 0.5, 0.75)
    function tinted(color, failed) {
        return failed ? Qt.tint(color, failTint) : color;
    }

    PrincipledMaterial {
        id: floorMaterial
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.10, 0.11, 0.14, 1)
        roughness: 0.92
        metalness: 0
    }
    PrincipledMaterial {
        id: ceilingMaterial
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.07, 0.075, 0.09, 1)
        roughness: 0.95
        metalness: 0
    }
    PrincipledMaterial {
        id: riserMaterial
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.16, 0.12, 0.13, 1)
        roughness: 0.95
        metalness: 0
    }
    PrincipledMaterial {
        id: frameMaterial
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.05, 0.05, 0.06, 1)
        roughness: 0.5
        metalness: 0
    }
    ConstantMaterial {
        id: screenSurfaceMaterial
        diffuse: Qt.vector3d(0.22, 0.56, 0.96)
        emission: Qt.vector3d(0.26, 0.64, 1.0)
        emissionIntensity: 1.15
    }
    PrincipledMaterial {
        id: headMaterial
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.55, 0.42, 0.36, 1)
        roughness: 0.7
        metalness: 0
    }
    ConstantMaterial {
        id: beamMaterial
        diffuse: Qt.vector3d(0.25, 0.72, 1.0)
        alpha: 0.14
        additive: true
    }
    ConstantMaterial {
        id: heightConeMaterial
        diffuse: Qt.vector3d(0.96, 0.68, 0.18)
        alpha: 0.18
        additive: true
    }

    // Shapes shared by every node of a kind; each node scales them to its size, so a new size
    // moves a node without building a mesh.
    ChamferedBoxGeometry {
        id: unitBox
    }
    PanelGeometry {
        id: unitPanel
    }
    ChamferedBoxGeometry {
        id: cabinet
        chamferRadius: 0.08
    }
    ChamferedBoxGeometry {
        id: ball  // a box rounded all the way: a sphere of diameter 1
        chamferRadius: 0.5
    }
    ChamferedBoxGeometry {
        id: footrestGeometry
        width: 0.62; height: 0.42; length: 0.12; chamferRadius: 0.03
    }
    ChamferedBoxGeometry {
        id: cushionGeometry
        width: 0.76; height: 0.42; length: 0.62; chamferRadius: 0.04
    }
    ChamferedBoxGeometry {
        id: backGeometry
        width: 0.76; height: 0.74; length: 0.18; chamferRadius: 0.05
    }

    // The shell, the screen and the risers.
    Repeater3D {
        model: myRoom.scene.structure
        delegate: Model {
            required property string nodeId
            required property string kind
            required property vector3d nodePosition
            required property quaternion nodeRotation
            required property vector3d nodeSize
            readonly property bool panel: kind === "wall" || kind === "ceiling"
            objectName: nodeId
            position: nodePosition
            rotation: nodeRotation
            geometry: panel ? unitPanel : unitBox
            scale: panel ? Qt.vector3d(nodeSize.x, nodeSize.y, 1) : nodeSize
            // A riser of height 0 is the floor itself.
            visible: nodeSize.y > 0.0005
            castsShadows: kind === "riser" || kind === "screenFrame"
            materials: [kind === "wall" ? myRoom.wallMaterial
                        : kind === "ceiling" ? ceilingMaterial
                        : kind === "floor" ? floorMaterial
                        : kind === "riser" ? riserMaterial
                        : kind === "screenSurface" ? screenSurfaceMaterial
                        : frameMaterial]
        }
    }

    // The seats: one recliner model file read once, its parts shared by every seat.
    FabModelFile {
        id: reclinerFile
        source: myRoom.reclinerSource
    }
    Repeater3D {
        model: myRoom.scene.seats
        delegate: MyRoomSeat {
            recliner: reclinerFile.status === FabModelFile.Ready ? reclinerFile.parts : []
            coordinator: myRoom.coordinator
            failTint: myRoom.failTint
            footrestShape: footrestGeometry
            cushionShape: cushionGeometry
            backShape: backGeometry
            // The seat sat in is the viewer's own: its back would fill the view.
            visible: !(myRoom.scene.seated && myRoom.scene.seatRow === row && myRoom.scene.seatNumber === seat)
        }
    }

    // The heads of the rows in front of the seat sat in.
    Repeater3D {
        model: myRoom.scene.heads
        delegate: Model {
            required property string nodeId
            required property vector3d nodePosition
            required property vector3d nodeSize
            objectName: nodeId
            position: nodePosition
            geometry: ball
            scale: nodeSize
            materials: [headMaterial]
        }
    }

    // Speakers: a cabinet with its grille toward the listener.
    Repeater3D {
        model: myRoom.scene.speakers
        delegate: Node {
            id: speaker
            required property string nodeId
            required property string label
            required property vector3d nodePosition
            required property quaternion nodeRotation
            required property vector3d nodeSize
            required property bool failed
            // From a seat, whether the speaker's check fails for that seat.
            readonly property bool failing: myRoom.scene.seated ? myRoom.scene.failingSpeakers.indexOf(label) >= 0 : failed
            objectName: nodeId
            position: nodePosition
            rotation: nodeRotation
            Model {
                geometry: cabinet
                scale: speaker.nodeSize
                materials: PrincipledMaterial {
                    alphaMode: PrincipledMaterial.Opaque
                    baseColor: myRoom.tinted(Qt.rgba(0.07, 0.07, 0.075, 1), speaker.failing)
                    roughness: 0.3
                    metalness: 0
                }
            }
            Model {
                geometry: unitBox
                position: Qt.vector3d(0, 0, speaker.nodeSize.z / 2)
                scale: Qt.vector3d(speaker.nodeSize.x * 0.82, speaker.nodeSize.y * 0.86, 0.01)
                materials: PrincipledMaterial {
                    alphaMode: PrincipledMaterial.Opaque
                    baseColor: myRoom.tinted(Qt.rgba(0.24, 0.24, 0.26, 1), speaker.failing)
                    roughness: 0.95
                    metalness: 0
                }
            }
        }
    }

    // The height speakers' dispersion toward the listener; shown with the 7.1.4 toggle.
    Node {
        id: atmosRoot
        objectName: "myRoomAtmosRoot"
        Repeater3D {
            model: myRoom.scene.cones
            delegate: LightCone {
                required property string nodeId
                required property vector3d nodePosition
                required property quaternion nodeRotation
                required property vector3d nodeSize
                objectName: nodeId
                position: nodePosition
                rotation: nodeRotation
                topRadius: nodeSize.x
                bottomRadius: nodeSize.y
                coneHeight: nodeSize.z
                materials: [heightConeMaterial]
            }
        }
    }

    Repeater3D {
        model: myRoom.scene.subwoofers
        delegate: Model {
            required property string nodeId
            required property vector3d nodePosition
            required property vector3d nodeSize
            required property bool failed
            objectName: nodeId
            position: nodePosition
            geometry: cabinet
            scale: nodeSize
            materials: PrincipledMaterial {
                alphaMode: PrincipledMaterial.Opaque
                baseColor: myRoom.tinted(Qt.rgba(0.06, 0.06, 0.065, 1), failed)
                roughness: 0.4
                metalness: 0
            }
        }
    }

    // The projector at its lens, level, the lens toward the screen; the model file when there
    // is one (its lens glass 0.3 m in front of its body's centre), else a plain body.
    FabModelFile {
        id: projectorFile
        source: myRoom.projectorSource
    }
    Node {
        id: projector
        objectName: "projector"
        position: myRoom.scene.projectorPosition
        Node {
            z: 0.3
            Repeater3D {
                model: projectorFile.status === FabModelFile.Ready ? projectorFile.parts : []
                delegate: Model {
                    required property var modelData
                    geometry: modelData.geometry
                    materials: PrincipledMaterial {
                        baseColor: myRoom.tinted(modelData.baseColor, myRoom.scene.projectorFailed)
                        metalness: modelData.metalness
                        roughness: modelData.roughness
                        emissiveFactor: modelData.emissive
                        alphaMode: modelData.blend ? PrincipledMaterial.Blend : PrincipledMaterial.Opaque
                        cullMode: modelData.doubleSided ? Material.NoCulling : Material.BackFaceCulling
                    }
                }
            }
            Model {
                visible: projectorFile.status !== FabModelFile.Ready
                geometry: cabinet
                scale: Qt.vector3d(0.52, 0.17, 0.46)
                materials: PrincipledMaterial {
                    alphaMode: PrincipledMaterial.Opaque
                    baseColor: myRoom.tinted(Qt.rgba(0.16, 0.17, 0.18, 1), myRoom.scene.projectorFailed)
                    roughness: 0.4
                    metalness: 0
                }
            }
        }
    }

    // Its light, from the lens to the image's four corners.
    Model {
        id: beam
        objectName: "beam"
        position: myRoom.scene.projectorPosition
        castsShadows: false
        receivesShadows: false
        geometry: BeamGeometry {
            imageCentre: myRoom.scene.beamImageCentre
            imageWidth: myRoom.scene.beamImageSize.x
            imageHeight: myRoom.scene.beamImageSize.y
            lensSize: 0.1
        }
        materials: [beamMaterial]
    }
}
