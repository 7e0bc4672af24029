// SPDX-License-Identifier: GPL-3.0-or-later
//
// Triangle meshes for the procedural room: a box whose edges and corners are rounded with a
// chamfer radius, and a truncated cone (a cylinder whose two ends have different radii). Both
// are centred on the origin; the cone's top is its +y end. Every vertex carries position,
// normal, texture coordinate, tangent and binormal, interleaved, so a material may use a
// normal map.
//
//   cinequill::RoomMesh box = cinequill::makeChamferedBox(6.2f, 0.14f, 7.4f, 0.02f);
//   box.boundsMax;   // (3.1, 0.07, 3.7)
//   cinequill::RoomMesh cone = cinequill::makeTruncatedCone(0.08f, 1.55f, 5.4f);
//   cinequill::RoomMesh wall = cinequill::makePanel(1, 1);     // scaled by its node
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cinequill {

struct RoomMesh {
    // Floats per vertex: position 3, normal 3, uv 2, tangent 3, binormal 3.
    static constexpr int kFloatsPerVertex = 14;
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};

    int vertexCount() const { return static_cast<int>(vertices.size()) / kFloatsPerVertex; }
};

// width × height × length along x, y, z. The radius is limited to half the smallest side; a
// radius of 0 or below gives a box with sharp edges. Each face carries its own 0..1 texture
// square, as a box in a scene graph usually does.
RoomMesh makeChamferedBox(float width, float height, float length, float chamferRadius);

// Radii of the +y and −y ends and the height; both ends are closed by flat caps.
RoomMesh makeTruncatedCone(float topRadius, float bottomRadius, float height, int radialSegments = 48);

// A flat rectangle in the x-y plane, centred on the origin, facing +z only (seen from behind, it
// is not drawn): a wall seen from inside the room.
RoomMesh makePanel(float width, float height);

// A projector's beam: a closed pyramid without its tip, from a square of `lensSize` at the origin
// (the lens) to a `width` x `height` image centred on `imageCentre` in the plane z =
// imageCentre.z, facing out on every side.
RoomMesh makeBeam(std::array<float, 3> imageCentre, float width, float height, float lensSize);

}  // namespace cinequill
