// SPDX-License-Identifier: GPL-3.0-or-later
// The room's procedural meshes: boxes keep their exact size whatever the chamfer, with unit
// normals pointing out of the box, and a small chamfer is cut with fewer triangles than a
// large one.
#include "scene/room_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cinequill {
namespace {

TEST(RoomMesh, ChamferedBoxKeepsItsSizeAndFacesOutward)
{
    struct Case {
        float width, height, length, radius;
    };
    const Case cases[] = {
        {6.2f, 0.14f, 7.4f, 0.02f},   // floor
        {0.06f, 2.55f, 0.12f, 0.01f}, // slat
        {0.62f, 0.42f, 0.12f, 0.03f}, // footrest
        {1.0f, 1.0f, 1.0f, 0.0f},     // sharp
        {0.1f, 0.1f, 0.1f, 0.5f},     // radius past half the side: a rounded cube
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.length << " r " << c.radius);
        const RoomMesh mesh = makeChamferedBox(c.width, c.height, c.length, c.radius);
        const float half[3] = {c.width / 2, c.height / 2, c.length / 2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(mesh.boundsMax[i], half[i], 1e-5f);
            EXPECT_NEAR(mesh.boundsMin[i], -half[i], 1e-5f);
        }
        ASSERT_EQ(mesh.vertices.size() % RoomMesh::kFloatsPerVertex, 0u);
        for (int v = 0; v < mesh.vertexCount(); ++v) {
            const float* p = &mesh.vertices[static_cast<size_t>(v) * RoomMesh::kFloatsPerVertex];
            const float* n = p + 3;
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-4f);
            // Outward: the normal points away from the centre.
            EXPECT_GT(p[0] * n[0] + p[1] * n[1] + p[2] * n[2], 0.0f);
        }
        // Every triangle winds counter-clockwise seen from outside (the front face).
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const float* a = &mesh.vertices[mesh.indices[t] * RoomMesh::kFloatsPerVertex];
            const float* b = &mesh.vertices[mesh.indices[t + 1] * RoomMesh::kFloatsPerVertex];
            const float* d = &mesh.vertices[mesh.indices[t + 2] * RoomMesh::kFloatsPerVertex];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const float* n = a + 3;
            EXPECT_GE(face[0] * n[0] + face[1] * n[1] + face[2] * n[2], -1e-9f) << "triangle " << t / 3;
        }
    }
}

// Every triangle of a closed mesh winds counter-clockwise seen from outside: its face normal
// points away from the given inside point.
void expectFacingOut(const RoomMesh& mesh, const float inside[3])
{
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const float* a = &mesh.vertices[mesh.indices[t] * RoomMesh::kFloatsPerVertex];
        const float* b = &mesh.vertices[mesh.indices[t + 1] * RoomMesh::kFloatsPerVertex];
        const float* d = &mesh.vertices[mesh.indices[t + 2] * RoomMesh::kFloatsPerVertex];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
        const float face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const float out[3] = {a[0] - inside[0], a[1] - inside[1], a[2] - inside[2]};
        EXPECT_GT(face[0] * out[0] + face[1] * out[1] + face[2] * out[2], 0.0f) << "triangle " << t / 3;
        EXPECT_GT(face[0] * a[3] + face[1] * a[4] + face[2] * a[5], 0.0f) << "normal of triangle " << t / 3;
    }
}

TEST(RoomMesh, APanelFacesForwardAndABeamIsClosed)
{
    const RoomMesh panel = makePanel(2, 1);
    const float behind[3] = {0, 0, -1};
    expectFacingOut(panel, behind);
    EXPECT_FLOAT_EQ(panel.boundsMax[0], 1.0f);
    EXPECT_FLOAT_EQ(panel.boundsMax[1], 0.5f);

    // From the lens at the origin to a 3 x 1.7 image 4 m away, off to the side and below.
    const RoomMesh beam = makeBeam({0.5f, -1.0f, -4.0f}, 3.0f, 1.7f, 0.1f);
    const float middle[3] = {0.25f, -0.5f, -2.0f};
    expectFacingOut(beam, middle);
    EXPECT_EQ(beam.indices.size(), 6u * 2u * 3u) << "four sides and two ends";
    EXPECT_NEAR(beam.boundsMin[0], 0.5f - 1.5f, 1e-5f);
    EXPECT_NEAR(beam.boundsMax[0], 0.5f + 1.5f, 1e-5f);
    EXPECT_NEAR(beam.boundsMin[1], -1.0f - 0.85f, 1e-5f);
    EXPECT_NEAR(beam.boundsMin[2], -4.0f, 1e-5f);
    EXPECT_NEAR(beam.boundsMax[2], 0.0f, 1e-5f);
}

TEST(RoomMesh, SmallChamfersTakeFewerTriangles)
{
    const size_t sharp = makeChamferedBox(0.06f, 2.55f, 0.12f, 0.0f).indices.size();
    const size_t oneCentimetre = makeChamferedBox(0.06f, 2.55f, 0.12f, 0.01f).indices.size();
    const size_t threeCentimetres = makeChamferedBox(0.6f, 2.55f, 0.6f, 0.03f).indices.size();
    EXPECT_EQ(sharp, 6u * 2u * 3u);
    EXPECT_GT(oneCentimetre, sharp);
    EXPECT_LT(oneCentimetre, threeCentimetres);
}

}  // namespace
}  // namespace cinequill
