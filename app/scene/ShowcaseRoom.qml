// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import Cinequill.Scene

// The showcase room: a dedicated home cinema of fixed proportions with its screen, laser
// projector cone, 7.1.4 height-speaker cones and a recliner row, built once from fixed shapes.
// The coordinator moves the nodes it names (the screen, the row, the footrests' pivot, the
// cones' root); the optional model files (towers, projector, recliners) are placed when found.
Node {
    id: showcase
    // The view it stands in: the shared wall material and the model files' loader.
    required property Item view
    readonly property alias screenNode: screenNode
    readonly property alias laserConeNode: laserConeNode
    readonly property alias reclinerRowNode: reclinerRowNode
    readonly property alias footrestPivot: footrestPivot
    readonly property alias atmosRoot: atmosRoot

    // The opaque materials say so rather than leaving it to the alpha: it is what the
    // furniture models' materials say, so both share one shader.
    PrincipledMaterial {
        id: floorMaterial
        objectName: "floorMaterial"
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.10, 0.11, 0.14, 1)
        roughness: 0.92
        metalness: 0
    }
    PrincipledMaterial {
        id: slatMaterial
        objectName: "slatMaterial"
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.48, 0.30, 0.17, 1)
        roughness: 0.44
        metalness: 0
    }
    PrincipledMaterial {
        id: frameMaterial
        objectName: "frameMaterial"
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.05, 0.05, 0.06, 1)
        roughness: 0.5
        metalness: 0
    }
    ConstantMaterial {
        id: screenSurfaceMaterial
        objectName: "screenSurfaceMaterial"
        diffuse: Qt.vector3d(0.22, 0.56, 0.96)
        emission: Qt.vector3d(0.26, 0.64, 1.0)
        emissionIntensity: 1.15
    }
    ConstantMaterial {
        id: lightStripMaterial
        objectName: "lightStripMaterial"
        diffuse: Qt.vector3d(1.0, 0.72, 0.24)
    }
    ConstantMaterial {
        id: laserMaterial
        objectName: "laserMaterial"
        diffuse: Qt.vector3d(0.25, 0.72, 1.0)
        alpha: 0.14
        additive: true
    }
    PrincipledMaterial {
        id: footrestMaterial
        objectName: "footrestMaterial"
        alphaMode: PrincipledMaterial.Opaque
        baseColor: Qt.rgba(0.34, 0.16, 0.10, 1)
        roughness: 0.5
        metalness: 0
    }
    ConstantMaterial {
        id: heightConeMaterial
        objectName: "heightConeMaterial"
        diffuse: Qt.vector3d(0.96, 0.68, 0.18)
        alpha: 0.18
        additive: true
    }

    RoomBox {
        objectName: "floor"
        size: Qt.vector3d(6.2, 0.14, 7.4)
        chamfer: 0.02
        position: Qt.vector3d(0, -0.07, 0)
        materials: [floorMaterial]
    }
    RoomBox {
        objectName: "backWall"
        size: Qt.vector3d(6.2, 3.0, 0.16)
        chamfer: 0.01
        position: Qt.vector3d(0, 1.5, -3.65)
        materials: [showcase.view.wallMaterial]
    }
    RoomBox {
        objectName: "leftWall"
        size: Qt.vector3d(0.16, 3.0, 7.4)
        chamfer: 0.01
        position: Qt.vector3d(-3.05, 1.5, 0)
        materials: [showcase.view.wallMaterial]
    }

    // Acoustic slats along the left wall, 0.34 m apart (positions in 32-bit floats).
    Repeater3D {
        model: 18
        delegate: RoomBox {
            required property int index
            objectName: "slat"
            size: Qt.vector3d(0.06, 2.55, 0.12)
            chamfer: 0.01
            position: Qt.vector3d(-2.94, 1.42,
                                  Math.fround(-3.0 + Math.fround(Math.fround(0.34) * index)))
            materials: [slatMaterial]
        }
    }

    // The screen: a frame and a surface 0.005 proud of it on both faces; scaled in
    // width and height with the diagonal.
    Node {
        id: screenNode
        objectName: "screenNode"
        position: Qt.vector3d(0, 1.62, -3.5)
        RoomBox {
            objectName: "screenFrame"
            size: Qt.vector3d(3.4, 1.96, 0.07)
            chamfer: 0.02
            materials: [frameMaterial]
        }
        RoomBox {
            objectName: "screenSurface"
            size: Qt.vector3d(3.16, 1.76, 0.08)
            chamfer: 0.005
            castsShadows: false
            materials: [screenSurfaceMaterial]
        }
    }

    RoomBox {
        objectName: "lightStrip"
        size: Qt.vector3d(5.6, 0.04, 0.06)
        chamfer: 0.01
        position: Qt.vector3d(0, 0.03, -3.15)
        castsShadows: false
        materials: [lightStripMaterial]
    }

    // The projector's beam: narrow end toward the screen, wide end at the projector,
    // tilted −(π/2 + 0.19) rad about x.
    LightCone {
        id: laserConeNode
        objectName: "laserCone"
        topRadius: 0.08
        bottomRadius: 1.55
        coneHeight: 5.4
        position: Qt.vector3d(0, 2.18, -0.58)
        eulerRotation: Qt.vector3d(-1.7607963 * 180 / Math.PI, 0, 0)
        materials: [laserMaterial]
    }

    Node {
        id: reclinerRowNode
        objectName: "reclinerRow"
        position: Qt.vector3d(0, 0, 1.35)
        Node {
            id: footrestPivot
            objectName: "footrestPivot"
            position: Qt.vector3d(0, 0.36, -0.34)
            Repeater3D {
                model: [-0.88, 0, 0.88]
                delegate: RoomBox {
                    required property real modelData
                    objectName: "footrest"
                    size: Qt.vector3d(0.62, 0.42, 0.12)
                    chamfer: 0.03
                    position: Qt.vector3d(modelData, -0.2, 0)
                    materials: [footrestMaterial]
                }
            }
        }
    }

    // Dispersion of the four height speakers, narrow end up toward the ceiling.
    Node {
        id: atmosRoot
        objectName: "atmosRoot"
        Repeater3D {
            model: [Qt.vector3d(-1.35, 1.75, -0.6), Qt.vector3d(1.35, 1.75, -0.6),
                    Qt.vector3d(-1.35, 1.75, 1.5), Qt.vector3d(1.35, 1.75, 1.5)]
            delegate: LightCone {
                required property vector3d modelData
                objectName: "heightCone"
                topRadius: 0.08
                bottomRadius: 0.92
                coneHeight: 2.35
                position: modelData
                materials: [heightConeMaterial]
            }
        }
    }

    Component.onCompleted: {
        const yaw = 0.22 * 180 / Math.PI;
        view.loadFabUSDZ("fab_cq_atmos_tower", showcase, { position: Qt.vector3d(-2.18, 0, -3.05),
                                                           eulerRotation: Qt.vector3d(0, yaw, 0) });
        view.loadFabUSDZ("fab_cq_atmos_tower", showcase, { position: Qt.vector3d(2.18, 0, -3.05),
                                                           eulerRotation: Qt.vector3d(0, -yaw, 0) });
        view.loadFabUSDZ("fab_cq_laser_projector", showcase, { position: Qt.vector3d(0, 2.75, 2.25) });
        view.loadFabUSDZ("fab_cq_recliner_row", reclinerRowNode, {});
    }
}
