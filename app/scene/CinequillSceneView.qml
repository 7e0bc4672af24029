// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import QtQuick3D.Helpers
import Korvana.Realism
import Cinequill.Scene
import Cinequill.Theater

// The live 3D room: a dedicated home cinema with its screen, laser projector cone, 7.1.4
// height-speaker cones and a recliner row, built once from fixed shapes and kept in step with
// the store by the coordinator. One scene unit is one metre: y up, the screen wall at −z, the
// seats toward +z, the floor's top at y = 0. The pointer orbits the camera (drag), zooms
// (wheel) and pans (Ctrl+drag).
Item {
    id: sceneView
    required property CinequillStore store
    // The coordinator and the nodes it drives, for whoever embeds or inspects the view.
    readonly property alias coordinator: coordinator
    readonly property alias view3D: view3D
    // The neural bounce fill (a light with only an ambient colour), once attached.
    property QtObject bounceLight: null

    // Carbon-fibre weave baked at 128 × 128, tinted slate; one instance for both walls.
    readonly property var wallMaterial: {
        const material = KorvanaSceneKitRealism.makeWeatheredMaterial("carbonFiberWeave", 128, sceneView);
        material.objectName = "wallMaterial";
        material.baseColor = Qt.rgba(0.24, 0.26, 0.32, 1);
        return material;
    }
    // A software rasteriser builds mipmaps with shaders it compiles afresh on every launch, a
    // tenth of a second before the first frame; it samples the wall's maps directly.
    readonly property bool wallMipmaps: !RenderQuality.softwareRasteriser
    onWallMipmapsChanged: applyWallMipmaps()
    function applyWallMipmaps() {
        for (const map of [wallMaterial.baseColorMap, wallMaterial.normalMap, wallMaterial.roughnessMap]) {
            if (map) {
                map.generateMipmaps = wallMipmaps;
                map.mipFilter = wallMipmaps ? Texture.Linear : Texture.None;
            }
        }
    }

    View3D {
        id: view3D
        objectName: "view3D"
        anchors.fill: parent
        camera: camera
        // On a GPU the room renders into its own multisampled texture. A software rasteriser
        // draws it straight into the window instead, which spares it a full-window copy
        // every frame.
        renderMode: RenderQuality.softwareRasteriser ? View3D.Underlay : View3D.Offscreen

        environment: SceneEnvironment {
            objectName: "sceneEnvironment"
            backgroundMode: SceneEnvironment.Color
            clearColor: Qt.rgba(0.05, 0.06, 0.10, 1)
            antialiasingMode: RenderQuality.multisample ? SceneEnvironment.MSAA : SceneEnvironment.NoAA
            antialiasingQuality: SceneEnvironment.High  // 4 samples
            aoStrength: 0
        }

        Node {
            id: room
            objectName: "room"

            // Orbit centre at the point the camera looks at; the camera sits on the centre's
            // +z axis, so orbiting and zooming keep it aimed there. Its start, (6.2, 4.0, 6.8)
            // looking at (−0.1, 1.3, −0.7), is expressed as the centre's yaw and pitch and the
            // distance between the two points.
            Node {
                id: cameraOrigin
                objectName: "cameraOrigin"
                readonly property vector3d offset: Qt.vector3d(6.2 + 0.1, 4.0 - 1.3, 6.8 + 0.7)
                position: Qt.vector3d(-0.1, 1.3, -0.7)
                eulerRotation: Qt.vector3d(-Math.asin(offset.y / offset.length()) * 180 / Math.PI,
                                           Math.atan2(offset.x, offset.z) * 180 / Math.PI, 0)
                PerspectiveCamera {
                    id: camera
                    objectName: "camera"
                    z: cameraOrigin.offset.length()
                    fieldOfView: 46
                    fieldOfViewOrientation: PerspectiveCamera.Vertical
                    clipNear: 0.1
                    clipFar: 100
                }
            }

            // Omni glow in front of the screen; brightness follows blackout (coordinator).
            PointLight {
                id: screenGlow
                objectName: "screenGlow"
                position: Qt.vector3d(0, 1.65, -2.5)
                color: Qt.rgba(0.36, 0.68, 1.0, 1)
                brightness: 0.68
                // Without fall-off, like an omni light whose attenuation is off.
                constantFade: 1
                linearFade: 0
                quadraticFade: 0
            }

            // Directional room light from above and behind the seats, casting the shadows.
            DirectionalLight {
                id: roomLight
                objectName: "roomLight"
                position: Qt.vector3d(4, 7, 5)
                rotation: Quaternion.lookAt(Qt.vector3d(4, 7, 5), Qt.vector3d(0, 0, 0))
                color: Qt.rgba(1.0, 0.9, 0.76, 1)
                brightness: 0.32
                castsShadow: RenderQuality.shadowMapSize > 0
                shadowMapQuality: Light.ShadowMapQualityHigh  // 1024 × 1024
                shadowMapFar: 40
                // A small bias keeps the floor free of shadow acne stripes.
                shadowBias: 0.003
                shadowFactor: 55
                // The bounce fill's ambient colour. Qt Quick 3D adds every light's ambient colour
                // into one term whatever the lights' brightness, but shades each light's direct
                // term per pixel even when its colour is black; carried here, the fill costs
                // nothing per pixel and its own light leaves the per-pixel loop.
                ambientColor: sceneView.bounceLight ? sceneView.bounceLight.ambientColor : "black"
            }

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
                materials: [sceneView.wallMaterial]
            }
            RoomBox {
                objectName: "leftWall"
                size: Qt.vector3d(0.16, 3.0, 7.4)
                chamfer: 0.01
                position: Qt.vector3d(-3.05, 1.5, 0)
                materials: [sceneView.wallMaterial]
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
        }

        OrbitCameraController {
            anchors.fill: parent
            origin: cameraOrigin
            camera: camera
        }
    }

    // Drawn straight into the window, the room shows the window's clear colour wherever no
    // part of it stands: that colour must be the room's background.
    Binding {
        when: view3D.renderMode === View3D.Underlay && sceneView.Window.window !== null
        target: sceneView.Window.window
        property: "color"
        value: view3D.environment.clearColor
    }

    Component {
        id: fabModel
        FabModel {}
    }

    // An optional model file under one container node, or null when there is no such file. It
    // is read off the GUI thread and appears once read; the container stays empty when the file
    // cannot be read safely, and the room's own shapes stand there alone.
    function loadFabUSDZ(name, parentNode, properties) {
        const url = coordinator.locateFabAsset(name);
        if (url.toString() === "")
            return null;
        return fabModel.createObject(parentNode, Object.assign({ objectName: name, source: url }, properties || {}));
    }

    Coordinator {
        id: coordinator
        store: sceneView.store
        screenNode: screenNode
        laserConeNode: laserConeNode
        atmosRoot: atmosRoot
        reclinerRowNode: reclinerRowNode
        footrestPivot: footrestPivot
        roomLight: roomLight
        screenGlow: screenGlow
    }

    Component.onCompleted: {
        applyWallMipmaps();
        // A soft fill for the whole room, coloured by the neural radiance cache from the
        // screen's warm emitter and a cool sky. The node stays in the scene; the room light
        // carries its colour (see roomLight.ambientColor).
        const bounce = KorvanaSceneKitRealism.attachNeuralRadianceBounceLight(
            view3D.scene, Qt.vector3d(0, 1.5, -2.9), Qt.vector3d(0.32, 0.64, 1.0),
            Qt.vector3d(0.18, 0.24, 0.38), 240);
        if (bounce) {
            bounce.visible = false;
            bounceLight = bounce;
        }
        const yaw = 0.22 * 180 / Math.PI;
        loadFabUSDZ("fab_cq_atmos_tower", room, { position: Qt.vector3d(-2.18, 0, -3.05),
                                                  eulerRotation: Qt.vector3d(0, yaw, 0) });
        loadFabUSDZ("fab_cq_atmos_tower", room, { position: Qt.vector3d(2.18, 0, -3.05),
                                                  eulerRotation: Qt.vector3d(0, -yaw, 0) });
        loadFabUSDZ("fab_cq_laser_projector", room, { position: Qt.vector3d(0, 2.75, 2.25) });
        loadFabUSDZ("fab_cq_recliner_row", reclinerRowNode, {});
        coordinator.syncVisuals();
        // Only now, with the room complete, does the per-frame job start.
        coordinator.window = Qt.binding(() => sceneView.Window.window);
    }
}
