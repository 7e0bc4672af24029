// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/room_mesh.h"

#include <algorithm>
#include <cmath>

namespace cinequill {

namespace {

using Vec3 = std::array<float, 3>;

Vec3 normalized(Vec3 v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f)
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vec3 cross(Vec3 a, Vec3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void pushVertex(RoomMesh& mesh, Vec3 p, Vec3 n, float u, float v, Vec3 tangent)
{
    const Vec3 binormal = cross(n, tangent);
    mesh.vertices.insert(mesh.vertices.end(), {p[0], p[1], p[2], n[0], n[1], n[2], u, v, tangent[0], tangent[1],
                                               tangent[2], binormal[0], binormal[1], binormal[2]});
    for (int i = 0; i < 3; ++i) {
        mesh.boundsMin[i] = std::min(mesh.boundsMin[i], p[i]);
        mesh.boundsMax[i] = std::max(mesh.boundsMax[i], p[i]);
    }
}

void resetBounds(RoomMesh& mesh)
{
    mesh.boundsMin = {INFINITY, INFINITY, INFINITY};
    mesh.boundsMax = {-INFINITY, -INFINITY, -INFINITY};
}

// Grid coordinates along one side of a face, from −half to +half: the two rounded bands of
// width r get `bandSteps` steps each, the flat middle one.
std::vector<float> sideStops(float half, float r, int bandSteps)
{
    std::vector<float> stops;
    if (r <= 0.0f)
        return {-half, half};
    for (int i = 0; i <= bandSteps; ++i)
        stops.push_back(-half + r * static_cast<float>(i) / static_cast<float>(bandSteps));
    for (int i = bandSteps; i >= 0; --i)
        stops.push_back(half - r * static_cast<float>(i) / static_cast<float>(bandSteps));
    // A side exactly twice the radius long has no flat middle: drop the repeated stop.
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    return stops;
}

}  // namespace

RoomMesh makeChamferedBox(float width, float height, float length, float chamferRadius)
{
    RoomMesh mesh;
    resetBounds(mesh);
    const Vec3 half{width * 0.5f, height * 0.5f, length * 0.5f};
    const float r = std::max(0.0f, std::min({chamferRadius, half[0], half[1], half[2]}));
    const Vec3 inner{half[0] - r, half[1] - r, half[2] - r};
    // One step of the rounded band per centimetre of radius, up to three: a band a few pixels
    // wide looks as round with one step, and each thin strip of triangles costs a software
    // rasteriser whole blocks of pixels along its length.
    const int kBandSteps = std::clamp(static_cast<int>(std::ceil(r / 0.01f - 1e-3f)), 1, 3);

    // Each face: the axis it faces along, its sign, and the two in-face axes (u to the right,
    // v up when looking at the face from outside).
    struct Face {
        int normalAxis;
        float sign;
        int uAxis;
        float uSign;
        int vAxis;
    };
    constexpr std::array<Face, 6> faces{{
        {2, 1.0f, 0, 1.0f, 1},   // front (+z)
        {2, -1.0f, 0, -1.0f, 1}, // back (−z)
        {0, 1.0f, 2, -1.0f, 1},  // right (+x)
        {0, -1.0f, 2, 1.0f, 1},  // left (−x)
        {1, 1.0f, 0, 1.0f, 2},   // top (+y): v runs toward −z
        {1, -1.0f, 0, 1.0f, 2},  // bottom (−y)
    }};

    for (const Face& face : faces) {
        const std::vector<float> us = sideStops(half[face.uAxis], r, kBandSteps);
        const std::vector<float> vs = sideStops(half[face.vAxis], r, kBandSteps);
        const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
        Vec3 faceTangent{0, 0, 0};
        faceTangent[face.uAxis] = face.uSign;
        for (float vCoord : vs) {
            for (float uCoord : us) {
                Vec3 p{};
                p[face.normalAxis] = face.sign * half[face.normalAxis];
                p[face.uAxis] = face.uSign * uCoord;
                // On the top face v runs toward −z, on the bottom toward +z.
                p[face.vAxis] = (face.normalAxis == 1 ? -face.sign : 1.0f) * vCoord;
                Vec3 n{};
                n[face.normalAxis] = face.sign;
                Vec3 position = p;
                if (r > 0.0f) {
                    // Pull the point onto the surface of the inner box grown by r.
                    Vec3 q{};
                    for (int i = 0; i < 3; ++i)
                        q[i] = std::clamp(p[i], -inner[i], inner[i]);
                    n = normalized({p[0] - q[0], p[1] - q[1], p[2] - q[2]});
                    for (int i = 0; i < 3; ++i)
                        position[i] = q[i] + r * n[i];
                }
                const float u = (uCoord + half[face.uAxis]) / (2.0f * half[face.uAxis]);
                const float v = (vCoord + half[face.vAxis]) / (2.0f * half[face.vAxis]);
                pushVertex(mesh, position, n, u, 1.0f - v, faceTangent);
            }
        }
        const auto columns = static_cast<std::uint32_t>(us.size());
        for (std::uint32_t row = 0; row + 1 < vs.size(); ++row) {
            for (std::uint32_t col = 0; col + 1 < columns; ++col) {
                const std::uint32_t a = base + row * columns + col;
                const std::uint32_t b = a + 1;
                const std::uint32_t c = a + columns;
                const std::uint32_t d = c + 1;
                mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
            }
        }
    }
    return mesh;
}

RoomMesh makeTruncatedCone(float topRadius, float bottomRadius, float height, int radialSegments)
{
    RoomMesh mesh;
    resetBounds(mesh);
    const int segments = std::max(3, radialSegments);
    const float halfHeight = height * 0.5f;
    // The side's normal leans outward by the slope of the side.
    const float slope = (bottomRadius - topRadius) / (height > 0.0f ? height : 1.0f);
    constexpr float kTwoPi = 6.28318530717958647692f;

    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float angle = t * kTwoPi;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const Vec3 n = normalized({s, slope, c});
        const Vec3 tangent{c, 0.0f, -s};
        pushVertex(mesh, {topRadius * s, halfHeight, topRadius * c}, n, t, 0.0f, tangent);
        pushVertex(mesh, {bottomRadius * s, -halfHeight, bottomRadius * c}, n, t, 1.0f, tangent);
    }
    for (int i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint32_t>(2 * i);
        mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }

    // Caps: a centre vertex and a ring facing up (top) or down (bottom).
    for (const float side : {1.0f, -1.0f}) {
        const float radius = side > 0.0f ? topRadius : bottomRadius;
        if (radius <= 0.0f)
            continue;
        const auto centre = static_cast<std::uint32_t>(mesh.vertexCount());
        const Vec3 n{0.0f, side, 0.0f};
        pushVertex(mesh, {0.0f, side * halfHeight, 0.0f}, n, 0.5f, 0.5f, {1.0f, 0.0f, 0.0f});
        for (int i = 0; i <= segments; ++i) {
            const float angle = static_cast<float>(i) / static_cast<float>(segments) * kTwoPi;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            pushVertex(mesh, {radius * s, side * halfHeight, radius * c}, n, 0.5f + 0.5f * s, 0.5f + 0.5f * c,
                       {1.0f, 0.0f, 0.0f});
        }
        for (int i = 0; i < segments; ++i) {
            const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i);
            if (side > 0.0f)
                mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
            else
                mesh.indices.insert(mesh.indices.end(), {centre, a + 1, a});
        }
    }
    return mesh;
}

RoomMesh makePanel(float width, float height)
{
    RoomMesh mesh;
    resetBounds(mesh);
    const Vec3 normal{0, 0, 1};
    const Vec3 tangent{1, 0, 0};
    const float w = width / 2;
    const float h = height / 2;
    pushVertex(mesh, {-w, -h, 0}, normal, 0, 1, tangent);
    pushVertex(mesh, {w, -h, 0}, normal, 1, 1, tangent);
    pushVertex(mesh, {w, h, 0}, normal, 1, 0, tangent);
    pushVertex(mesh, {-w, h, 0}, normal, 0, 0, tangent);
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

RoomMesh makeBeam(std::array<float, 3> imageCentre, float width, float height, float lensSize)
{
    RoomMesh mesh;
    resetBounds(mesh);
    const float s = lensSize / 2;
    const std::array<Vec3, 4> lens{{{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0}}};
    std::array<Vec3, 4> image{};
    for (int i = 0; i < 4; ++i) {
        image[i] = {imageCentre[0] + (lens[i][0] < 0 ? -width : width) / 2,
                    imageCentre[1] + (lens[i][1] < 0 ? -height : height) / 2, imageCentre[2]};
    }
    Vec3 centre{imageCentre[0] / 2, imageCentre[1] / 2, imageCentre[2] / 2};
    // Each face flat, its corners listed round it; wound so that it faces away from the middle.
    const auto face = [&](std::array<Vec3, 4> corners) {
        Vec3 n = normalized(cross({corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[1][2] - corners[0][2]},
                                  {corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], corners[2][2] - corners[0][2]}));
        const Vec3 middle{(corners[0][0] + corners[2][0]) / 2, (corners[0][1] + corners[2][1]) / 2,
                          (corners[0][2] + corners[2][2]) / 2};
        const float outward = n[0] * (middle[0] - centre[0]) + n[1] * (middle[1] - centre[1]) + n[2] * (middle[2] - centre[2]);
        if (outward < 0) {
            std::swap(corners[1], corners[3]);
            n = {-n[0], -n[1], -n[2]};
        }
        const Vec3 tangent = normalized({corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[1][2] - corners[0][2]});
        const auto base = static_cast<std::uint32_t>(mesh.vertexCount());
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            pushVertex(mesh, corners[i], n, uv[i][0], uv[i][1], tangent);
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        face({lens[i], lens[next], image[next], image[i]});
    }
    face(lens);
    face(image);
    return mesh;
}

}  // namespace cinequill
