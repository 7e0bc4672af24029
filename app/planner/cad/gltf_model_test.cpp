// SPDX-License-Identifier: GPL-3.0-or-later
// The room's glTF model read back with tinygltf: a node per thing where the plan puts it, the
// speakers turned toward the listener, every face wound the way its normal points, and a refused
// plan leaving the file at the path as it was.
#include "planner/cad/gltf_model.h"
#include "planner/cad/room_parts.h"
#include "planner/geometry.h"

#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace cinequill::planner {
namespace {

using Vec3 = std::array<double, 3>;

// Small vector helpers for the checks below, all in the model's axes; unit expects a non-zero
// vector, since it divides each component by the length.
Vec3 minus(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 unit(const Vec3& a)
{
    const double n = std::sqrt(dot(a, a));
    return {a[0] / n, a[1] / n, a[2] / n};
}
// A plan position in the model's axes, written out here rather than taken from the writer.
Vec3 model(double x, double y, double z)
{
    // The plan's (x, y, z) becomes (x, z, y): a speaker at x 0.5, y 0.1, z 1.1 is expected at
    // (0.5, 1.1, 0.1).
    return {x, z, y};
}

// Three rows on risers, the speakers placed by hand, and a throw long enough to put the
// projector past the back wall.
Plan customPlan()
{
    // A 110 in screen at 2.39:1 is about 2.58 m wide, so the 2.4 throw ratio puts the lens about
    // 6.19 m from the screen wall; row 1 stands on the floor, so only rows 2 and 3 get riser
    // nodes.
    Plan plan;
    plan.room = {6.0, 4.5, 2.7, 0.35};
    plan.screen.diagonalIn = 110;
    plan.screen.aspect = 2.39;
    plan.screen.bottomM = 0.7;
    plan.projector.throwRatio = 2.4;
    plan.projector.lensHeightM = 2.4;
    plan.seating.firstRowM = 2.8;
    plan.seating.rows = 3;
    plan.seating.seatsPerRow = 4;
    plan.seating.seatWidthM = 0.8;
    plan.seating.rowPitchM = 1.2;
    plan.seating.risersM = {0, 0.25, 0.5};
    plan.seating.primaryRow = 2;
    plan.speakers = {{SpeakerRole::FL, 0.5, 0.1, 1.1}, {SpeakerRole::C, 2.25, 0, 0.5}, {SpeakerRole::FR, 4.0, 0.1, 1.1},
                     {SpeakerRole::SL, 0.05, 4.2, 1.5}, {SpeakerRole::SR, 4.45, 4.2, 1.5}, {SpeakerRole::BL, 0.6, 6.0, 1.6},
                     {SpeakerRole::TFL, 1.2, 2.5, 2.7}, {SpeakerRole::TRR, 3.3, 5.5, 2.7}};
    // One in the front corner, its driver nearer the walls than half its cabinet.
    plan.subwoofers = {{0.1, 0.1, 0.1}, {2.25, 5.8, 0.3}};
    return plan;
}

std::vector<std::pair<std::string, Plan>> plans()
{
    // The default plan with the 9.1.6 layout and an acoustically transparent screen, so the
    // speaker checks cover a layout with front wides and three pairs of tops.
    Plan everyRole;
    everyRole.speakerLayout = SpeakerLayout::Layout9_1_6;
    everyRole.screen.acousticallyTransparent = true;
    return {{"default", Plan{}}, {"custom", customPlan()}, {"9.1.6", everyRole}};
}

tinygltf::Model load(const std::string& bytes)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model out;
    std::string error, warning;
    // Parses the .glb bytes and fails the test on any error or warning, but still returns the
    // model, so the caller's later checks also run and report.
    const bool loaded = loader.LoadBinaryFromMemory(&out, &error, &warning,
                                                    reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    static_cast<unsigned>(bytes.size()));
    EXPECT_TRUE(loaded) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning, "");
    return out;
}

// Pointers point into m.nodes, so the model must outlive the map; a second node with the same name
// fails the test, and only the first is kept.
std::map<std::string, const tinygltf::Node*> nodesByName(const tinygltf::Model& m)
{
    std::map<std::string, const tinygltf::Node*> out;
    for (const auto& node : m.nodes)
        EXPECT_TRUE(out.emplace(node.name, &node).second) << "two nodes named " << node.name;
    return out;
}

// Reads a float VEC3 accessor as tightly packed data, stepping 12 bytes per element and applying
// no byteStride.
std::vector<Vec3> readVec3(const tinygltf::Model& m, int index)
{
    const auto& accessor = m.accessors.at(static_cast<std::size_t>(index));
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
    EXPECT_EQ(accessor.type, TINYGLTF_TYPE_VEC3);
    const auto& view = m.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const auto& data = m.buffers.at(static_cast<std::size_t>(view.buffer)).data;
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < accessor.count; ++i) {
        float v[3];
        // Element i starts at the view's offset plus the accessor's offset plus 12·i bytes, so
        // element 2 starts 24 bytes in.
        std::memcpy(v, data.data() + view.byteOffset + accessor.byteOffset + i * sizeof v, sizeof v);
        out.push_back({v[0], v[1], v[2]});
    }
    return out;
}

// Copies unsigned short indices in one block, so every mesh these tests read must have fewer than
// 65536 vertices.
std::vector<std::uint16_t> readIndices(const tinygltf::Model& m, int index)
{
    const auto& accessor = m.accessors.at(static_cast<std::size_t>(index));
    EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    const auto& view = m.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const auto& data = m.buffers.at(static_cast<std::size_t>(view.buffer)).data;
    std::vector<std::uint16_t> out(accessor.count);
    std::memcpy(out.data(), data.data() + view.byteOffset + accessor.byteOffset, out.size() * sizeof(std::uint16_t));
    return out;
}

void expectAt(const tinygltf::Node& node, const Vec3& expected)
{
    // ASSERT here leaves only this helper, so the calling test goes on to check the other nodes.
    ASSERT_EQ(node.translation.size(), 3U) << node.name;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(node.translation[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-9)
            << node.name << " axis " << i;
}

TEST(GltfModel, EveryThingIsANamedNodeWhereThePlanPutsIt)
{
    for (const auto& [name, plan] : plans()) {
        SCOPED_TRACE(name);
        const tinygltf::Model m = load(gltfModel(plan));
        // One scene with node 0 as its only root; the root carries no transform, so each child's
        // translation is read directly as a room position.
        ASSERT_EQ(m.scenes.size(), 1U);
        ASSERT_EQ(m.scenes[0].nodes, std::vector<int>{0});
        const tinygltf::Node& root = m.nodes[0];
        EXPECT_EQ(root.name, "Room");
        EXPECT_TRUE(root.translation.empty() && root.rotation.empty() && root.scale.empty() && root.matrix.empty());
        EXPECT_EQ(root.children.size(), m.nodes.size() - 1);
        const auto nodes = nodesByName(m);

        const double W = plan.room.widthM, L = plan.room.lengthM, H = plan.room.heightM;
        const std::map<std::string, Vec3> walls = {
            {"Floor", model(W / 2, L / 2, 0)},         {"Ceiling", model(W / 2, L / 2, H)},
            {"Screen wall", model(W / 2, 0, H / 2)},   {"Back wall", model(W / 2, L, H / 2)},
            {"Left wall", model(0, L / 2, H / 2)},     {"Right wall", model(W, L / 2, H / 2)},
        };
        // Every expected name is collected here and compared with all node names at the end, so a
        // missing or extra node fails.
        std::set<std::string> expected = {"Room", "Screen", "Projector"};
        for (const auto& [wall, at] : walls) {
            expected.insert(wall);
            expectAt(*nodes.at(wall), at);
        }
        const ScreenGeometry screen = screenGeometry(plan);
        expectAt(*nodes.at("Screen"), model(W / 2, 0, screen.bottomM + screen.heightM / 2));
        const double throwM = plan.projector.throwRatio * screen.widthM;
        expectAt(*nodes.at("Projector"), model(W / 2, throwM, plan.projector.lensHeightM));
        const auto& st = plan.seating;
        for (int r = 1; r <= st.rows; ++r) {
            // A row past the end of risersM stands on the floor.
            const double riser = r <= static_cast<int>(st.risersM.size()) ? st.risersM[static_cast<std::size_t>(r - 1)] : 0;
            const double eyeY = st.firstRowM + (r - 1) * st.rowPitchM;
            // A row on the floor gets no riser node.
            if (riser > 0) {
                const std::string riserName = "Row " + std::to_string(r) + " riser";
                expected.insert(riserName);
                // The riser's node sits half a pitch in front of the row's eyes: in the custom
                // plan, row 2's eyes are at 2.8 + 1.2 = 4.0 m, so its riser is at 3.4 m, and row
                // 3's is at 4.6 m.
                expectAt(*nodes.at(riserName), model(W / 2, eyeY - st.rowPitchM / 2, 0));
            }
            for (int j = 1; j <= st.seatsPerRow; ++j) {
                const std::string seat = "Row " + std::to_string(r) + " seat " + std::to_string(j);
                expected.insert(seat);
                // Seats are centred across the room: four seats 0.8 m wide sit at -1.2, -0.4, 0.4
                // and 1.2 m from the middle, with their node on the row's riser.
                expectAt(*nodes.at(seat), model(W / 2 + (j - (st.seatsPerRow + 1) / 2.0) * st.seatWidthM, eyeY, riser));
            }
        }
        for (const auto& speaker : effectiveSpeakers(plan)) {
            const std::string role(roleName(speaker.role));
            expected.insert(role);
            expectAt(*nodes.at(role), model(speaker.xM, speaker.yM, speaker.zM));
        }
        int number = 0;
        for (const auto& sub : effectiveSubwoofers(plan)) {
            // Subwoofers are numbered from 1 in the order effectiveSubwoofers gives, each placed
            // at its driver point and not at its cabinet.
            const std::string subwoofer = "Subwoofer " + std::to_string(++number);
            expected.insert(subwoofer);
            expectAt(*nodes.at(subwoofer), model(sub.xM, sub.yM, sub.zM));
        }
        std::set<std::string> names;
        for (const auto& [n, node] : nodes)
            names.insert(n);
        EXPECT_EQ(names, expected);
    }
}

TEST(GltfModel, SpeakersFaceTheMainListeningPosition)
{
    for (const auto& [name, plan] : plans()) {
        SCOPED_TRACE(name);
        const tinygltf::Model m = load(gltfModel(plan));
        const auto nodes = nodesByName(m);
        const Point3 mlp = mainListeningPosition(plan);
        for (const auto& speaker : effectiveSpeakers(plan)) {
            const tinygltf::Node& node = *nodes.at(std::string(roleName(speaker.role)));
            ASSERT_EQ(node.rotation.size(), 4U) << node.name;
            const Vec3 q{node.rotation[0], node.rotation[1], node.rotation[2]};
            const double w = node.rotation[3];
            // glTF stores the rotation as (x, y, z, w), and it must be a unit quaternion.
            EXPECT_NEAR(dot(q, q) + w * w, 1, 1e-12);
            // +z turned by the quaternion: v + 2w(q × v) + 2q × (q × v).
            const Vec3 v{0, 0, 1};
            const Vec3 t = cross(q, v), u = cross(q, t);
            const Vec3 front{v[0] + 2 * w * t[0] + 2 * u[0], v[1] + 2 * w * t[1] + 2 * u[1], v[2] + 2 * w * t[2] + 2 * u[2]};
            // The direction from the speaker to the main listening position, in the model's axes;
            // only the front axis is compared, so any roll about it passes.
            const Vec3 toward = unit(minus(model(mlp.x, mlp.y, mlp.z), model(speaker.xM, speaker.yM, speaker.zM)));
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(front[i], toward[i], 1e-9) << node.name << " axis " << i;
        }
    }
}

TEST(GltfModel, FacesAreWoundTheWayTheyFaceOutOfEachBoxAndIntoTheRoom)
{
    const Plan plan = customPlan();
    const tinygltf::Model m = load(gltfModel(plan));
    const Vec3 roomCentre = model(plan.room.widthM / 2, plan.room.lengthM / 2, plan.room.heightM / 2);
    const std::set<std::string> walls = {"Floor", "Ceiling", "Screen wall", "Back wall", "Left wall", "Right wall"};
    for (const auto& node : m.nodes) {
        // Nodes without a mesh, such as the root "Room", have no faces to check.
        if (node.mesh < 0)
            continue;
        SCOPED_TRACE(node.name);
        const auto& primitive = m.meshes.at(static_cast<std::size_t>(node.mesh)).primitives.at(0);
        EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
        ASSERT_GE(primitive.material, 0);
        // A metallic factor of 0 is what makes the material flat rather than metallic.
        EXPECT_EQ(m.materials.at(static_cast<std::size_t>(primitive.material)).pbrMetallicRoughness.metallicFactor, 0);
        const auto positions = readVec3(m, primitive.attributes.at("POSITION"));
        const auto normals = readVec3(m, primitive.attributes.at("NORMAL"));
        const auto indices = readIndices(m, primitive.indices);
        ASSERT_EQ(positions.size(), normals.size());
        ASSERT_EQ(indices.size() % 3, 0U);
        // A wall is one quad (two triangles, 6 indices); every other part is a box of 12 triangles
        // (36 indices).
        EXPECT_EQ(indices.size(), walls.count(node.name) ? 6U : 36U);
        // The mean of the vertex positions; when each corner appears equally often, as in a box,
        // this is the box's centre.
        Vec3 centre{0, 0, 0};
        for (const auto& p : positions)
            for (std::size_t i = 0; i < 3; ++i)
                centre[i] += p[i] / static_cast<double>(positions.size());
        for (std::size_t t = 0; t < indices.size(); t += 3) {
            const Vec3 &a = positions.at(indices[t]), &b = positions.at(indices[t + 1]), &c = positions.at(indices[t + 2]);
            // Counter-clockwise order a, b, c gives this normal by the right-hand rule, and it
            // must match the stored normal of the triangle's first vertex within float precision.
            const Vec3 wound = unit(cross(minus(b, a), minus(c, a)));
            const Vec3& normal = normals.at(indices[t]);
            EXPECT_NEAR(dot(wound, normal), 1, 1e-6) << "triangle " << t / 3;
            if (walls.count(node.name)) {
                const Vec3 at{node.translation[0], node.translation[1], node.translation[2]};
                // A wall's normal points from the wall's placing point toward the room's centre.
                EXPECT_GT(dot(normal, minus(roomCentre, at)), 0) << "a wall faces into the room";
            } else {
                const Vec3 faceCentre{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
                // A box face's normal points from the box's centre out through that face.
                EXPECT_GT(dot(normal, minus(faceCentre, centre)), 0) << "a box's face looks out of it";
            }
        }
    }
}

TEST(GltfModel, WallsSpanTheRoomAndTheProjectorHangsBehindItsLens)
{
    const Plan plan = customPlan();
    const tinygltf::Model m = load(gltfModel(plan));
    const auto nodes = nodesByName(m);
    const auto extent = [&](const std::string& name) {
        // Reads the POSITION accessor's min and max, which glTF requires, so extents are in the
        // node's local space around its translation.
        const auto& primitive = m.meshes.at(static_cast<std::size_t>(nodes.at(name)->mesh)).primitives.at(0);
        const auto& accessor = m.accessors.at(static_cast<std::size_t>(primitive.attributes.at("POSITION")));
        return std::pair{accessor.minValues, accessor.maxValues};
    };
    const auto [floorMin, floorMax] = extent("Floor");
    // In model axes the floor spans x across the room and z along it; the left wall's y extent is
    // the room's height.
    EXPECT_NEAR(floorMax[0] - floorMin[0], plan.room.widthM, 1e-6);
    EXPECT_NEAR(floorMax[2] - floorMin[2], plan.room.lengthM, 1e-6);
    const auto [wallMin, wallMax] = extent("Left wall");
    EXPECT_NEAR(wallMax[1] - wallMin[1], plan.room.heightM, 1e-6);
    // The body runs from the lens away from the screen, by its depth.
    const auto [bodyMin, bodyMax] = extent("Projector");
    // The projector's vertices run from z 0 at the lens to bodyDepthM, away from the screen.
    EXPECT_NEAR(bodyMin[2], 0, 1e-6);
    EXPECT_NEAR(bodyMax[2], plan.projector.bodyDepthM, 1e-6);
}

TEST(GltfModel, ARefusedPlanLeavesTheFileAsItWas)
{
    korvana::testing::ScratchDirectory dir("cinequill-gltf");
    const auto path = dir / "room.glb";
    // An existing file with known content, to show that a refused plan does not touch it.
    std::ofstream(path, std::ios::binary) << "the model from last week";
    Plan plan;
    // Nine rows make validatePlan refuse the plan; the check below only requires the message to
    // begin with the refusal text.
    plan.seating.rows = 9;
    const auto error = writeGltfModel(plan, path.string());
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->rfind("the plan is refused: seating.rows", 0), 0U) << *error;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the model from last week");

    // A valid plan replaces the file with a model that tinygltf can load, and the directory is
    // left with one entry, so no side file stays behind.
    EXPECT_EQ(writeGltfModel(customPlan(), path.string()), std::nullopt);
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string loadError, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&m, &loadError, &warning, path.string())) << loadError;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace cinequill::planner
