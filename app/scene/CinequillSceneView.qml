// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D
import QtQuick3D.Helpers
import Korvana.Realism
import Cinequill.Scene
import Cinequill.Theater

// The live 3D room, kept in step with the store by the coordinator: either the showcase room
// (a dedicated home cinema of fixed proportions, ShowcaseRoom) or, with myRoom, the user's own
// room built to scale from the plan (MyRoom), where a seat can be sat in. One scene unit is one
// metre: y up, the screen wall toward −z, the seats toward +z, the floor's top at y = 0. The
// pointer orbits the camera (drag), zooms (wheel) and pans (Ctrl+drag); in the user's room a
// click on a seat sits in it.
Item {
    id: sceneView
    required property CinequillStore store
    // The room plan (the Plan panel's model) the user's room is built from.
    property var planModel: null
    // Which room shows: false the showcase, true the user's own.
    property bool myRoom: false
    // The coordinator and the nodes it drives, for whoever embeds or inspects the view.
    readonly property alias coordinator: coordinator
    readonly property alias view3D: view3D
    readonly property alias myRoomScene: myRoomScene
    // Sitting in a seat of the user's room: the view is that seat's.
    readonly property bool seated: myRoom && myRoomScene.seated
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

    // Sits in a seat of the user's room (rows and seats from 1); false when the plan has none.
    function sitAt(row, seat) {
        return myRoom && myRoomScene.sit(row, seat);
    }
    // The main listening row's middle seat, and from a seat the next one (rows back, seats to the
    // right), as the keyboard goes from seat to seat.
    function sitInMainSeat() {
        return myRoom && myRoomScene.sitInMainSeat();
    }
    function moveSeat(rows, seats) {
        return myRoom && myRoomScene.moveSeat(rows, seats);
    }
    function leaveSeat() {
        myRoomScene.leaveSeat();
    }

    MyRoomScene {
        id: myRoomScene
        planModel: sceneView.planModel
        active: sceneView.myRoom
        reclined: sceneView.store.reclinersExtended
        onOrbitChanged: sceneView.resetOrbit()
    }

    // The orbit camera's start for the room shown (a room that changes size is framed anew).
    function resetOrbit() {
        if (myRoom) {
            cameraOrigin.position = myRoomScene.orbitTarget;
            cameraOrigin.eulerRotation = myRoomScene.orbitEuler;
            camera.z = myRoomScene.orbitDistance;
        } else {
            cameraOrigin.position = cameraOrigin.showcaseTarget;
            cameraOrigin.eulerRotation = cameraOrigin.showcaseEuler;
            camera.z = cameraOrigin.offset.length();
        }
    }
    onMyRoomChanged: {
        if (!myRoom)
            myRoomScene.leaveSeat();
        resetOrbit();
    }

    View3D {
        id: view3D
        objectName: "view3D"
        anchors.fill: parent
        camera: sceneView.seated ? seatCamera : camera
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
                readonly property vector3d showcaseTarget: Qt.vector3d(-0.1, 1.3, -0.7)
                readonly property vector3d showcaseEuler: Qt.vector3d(-Math.asin(offset.y / offset.length()) * 180 / Math.PI,
                                                                      Math.atan2(offset.x, offset.z) * 180 / Math.PI, 0)
                position: showcaseTarget
                eulerRotation: showcaseEuler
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

            // The eye of a seat of the user's room, looking at the image's centre with a
            // person's field of view.
            PerspectiveCamera {
                id: seatCamera
                objectName: "seatCamera"
                position: myRoomScene.seatEye
                rotation: myRoomScene.seatRotation
                fieldOfView: myRoomScene.seatFieldOfView
                fieldOfViewOrientation: PerspectiveCamera.Horizontal
                clipNear: 0.05
                clipFar: 100
            }

            // Omni glow in front of the screen; brightness follows blackout (coordinator).
            PointLight {
                id: screenGlow
                objectName: "screenGlow"
                position: sceneView.myRoom ? myRoomScene.glowPosition : Qt.vector3d(0, 1.65, -2.5)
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

            // The room itself: the showcase, or the user's own from the plan. Only the one shown
            // is built.
            Loader3D {
                id: showcaseRoom
                active: !sceneView.myRoom
                sourceComponent: Component {
                    ShowcaseRoom {
                        view: sceneView
                    }
                }
                onLoaded: coordinator.syncVisuals()
            }
            Loader3D {
                id: myRoomLoader
                active: sceneView.myRoom
                sourceComponent: Component {
                    MyRoom {
                        scene: myRoomScene
                        coordinator: sceneView.coordinator
                        store: sceneView.store
                        wallMaterial: sceneView.wallMaterial
                        reclinerSource: coordinator.locateFabAsset("fab_cq_recliner")
                        projectorSource: coordinator.locateFabAsset("fab_cq_laser_projector")
                    }
                }
                onLoaded: coordinator.syncVisuals()
            }
        }

        OrbitCameraController {
            anchors.fill: parent
            origin: cameraOrigin
            camera: camera
            enabled: !sceneView.seated
        }

        // A click on a seat of the user's room sits in it.
        TapHandler {
            enabled: sceneView.myRoom
            onTapped: (point) => {
                const hit = view3D.pick(point.position.x, point.position.y);
                for (let node = hit.objectHit; node; node = node.parent) {
                    if (node.seatRow !== undefined) {
                        sceneView.sitAt(node.seatRow, node.seatNumber);
                        return;
                    }
                }
            }
        }
    }

    // Every seat of the user's room as a button a screen reader can press, as a click on the seat
    // does. They take no room on the window and no place in the Tab order (the dock's "Sit here"
    // and the arrow keys are the keyboard's way).
    Repeater {
        model: sceneView.myRoom ? myRoomScene.seats : null
        delegate: Item {
            required property int row
            required property int seat
            objectName: "sit" + row + "." + seat
            width: 1
            height: 1
            Accessible.role: Accessible.Button
            Accessible.name: "Sit in row " + row + ", seat " + seat
            Accessible.onPressAction: sceneView.sitAt(row, seat)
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
        // The showcase's nodes when it shows; in the user's room the screen and seats follow the
        // plan, and only the cones' visibility and the lights are the coordinator's.
        screenNode: showcaseRoom.item ? showcaseRoom.item.screenNode : null
        laserConeNode: showcaseRoom.item ? showcaseRoom.item.laserConeNode : myRoomLoader.item ? myRoomLoader.item.beam : null
        atmosRoot: showcaseRoom.item ? showcaseRoom.item.atmosRoot : myRoomLoader.item ? myRoomLoader.item.atmosRoot : null
        reclinerRowNode: showcaseRoom.item ? showcaseRoom.item.reclinerRowNode : null
        footrestPivot: showcaseRoom.item ? showcaseRoom.item.footrestPivot : null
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
        if (myRoom)
            resetOrbit();
        coordinator.syncVisuals();
        // Only now, with the room complete, does the per-frame job start.
        coordinator.window = Qt.binding(() => sceneView.Window.window);
    }
}
