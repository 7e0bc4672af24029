// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick3D

// An unlit material: the surface shows its diffuse colour plus its emission whatever the
// lights do. An additive one (the light cones) adds its colour, weighted by alpha, to what lies
// behind it and writes no depth, so the cones read as glowing volumes. Every instance shows
// both faces: the cones need it, and on the closed opaque boxes the back faces stay hidden
// behind the front ones, while one culling mode for all means one shader to build at start-up
// rather than two.
CustomMaterial {
    id: material
    property vector3d diffuse: Qt.vector3d(1, 1, 1)
    property vector3d emission: Qt.vector3d(0, 0, 0)
    property real emissionIntensity: 1.0
    property real alpha: 1.0
    property bool additive: false

    shadingMode: CustomMaterial.Unshaded
    vertexShader: "constant.vert"
    fragmentShader: "constant.frag"
    sourceBlend: additive ? CustomMaterial.One : CustomMaterial.NoBlend
    destinationBlend: additive ? CustomMaterial.One : CustomMaterial.NoBlend
    cullMode: Material.NoCulling
    depthDrawMode: additive ? Material.NeverDepthDraw : Material.OpaqueOnlyDepthDraw
}
