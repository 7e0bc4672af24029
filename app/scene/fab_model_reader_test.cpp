// SPDX-License-Identifier: GPL-3.0-or-later
// Reading model files directly: node transforms applied (mirroring turns the winding round),
// one part per material, and every file it cannot draw faithfully reported as unsupported or
// unreadable rather than drawn wrong.
#include "scene/fab_model_reader.h"

#include "core/base64.h"
#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace cinequill {
namespace {

using nlohmann::json;

template <typename T>
void append(std::vector<unsigned char>& bytes, const std::vector<T>& values)
{
    const auto* raw = reinterpret_cast<const unsigned char*>(values.data());
    bytes.insert(bytes.end(), raw, raw + values.size() * sizeof(T));
}

// One triangle in the z = 0 plane facing +z (counter-clockwise seen from +z), with normals,
// under the nodes the case gives; accessors 0 positions, 1 normals, 2 indices.
json triangleFile()
{
    std::vector<unsigned char> bytes;
    append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    append(bytes, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    append(bytes, std::vector<std::uint16_t>{0, 1, 2, 0});
    return {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}, {"material", 0}}}}}}},
        {"materials",
         {{{"name", "satin"},
           {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 0.125, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.4}}},
           {"emissiveFactor", {0.1, 0.2, 0.3}}}}},
        {"buffers", {{{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," +
                                                korvana::base64Encode(std::string(bytes.begin(), bytes.end()))}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 6}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
          {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
    };
}

class FabModelReader : public ::testing::Test {
protected:
    FabModelRead read(const json& file) { return readText(file.dump()); }
    FabModelRead readText(const std::string& text)
    {
        const std::string path = (m_dir / ("model" + std::to_string(m_count++) + ".gltf")).string();
        std::ofstream(path) << text;
        return readFabModel(path);
    }

private:
    korvana::testing::ScratchDirectory m_dir{"fab-model-reader"};
    int m_count = 0;
};

std::array<float, 3> vertexPosition(const RoomMesh& mesh, std::uint32_t index)
{
    const float* v = mesh.vertices.data() + index * RoomMesh::kFloatsPerVertex;
    return {v[0], v[1], v[2]};
}

// The z component of the triangle's face normal from its winding (counter-clockwise is front).
float windingZ(const RoomMesh& mesh, std::size_t triangle)
{
    const auto a = vertexPosition(mesh, mesh.indices[triangle * 3]);
    const auto b = vertexPosition(mesh, mesh.indices[triangle * 3 + 1]);
    const auto c = vertexPosition(mesh, mesh.indices[triangle * 3 + 2]);
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

TEST_F(FabModelReader, TransformsAreAppliedAndMirroringKeepsTheFrontFacingOut)
{
    json file = triangleFile();
    // Node 0 moves it one metre along x and doubles it; node 1, its child, mirrors it in x.
    file["nodes"] = {{{"mesh", 0}, {"translation", {1, 0, 0}}, {"scale", {2, 2, 2}}, {"children", {1}}},
                     {{"mesh", 0}, {"scale", {-1, 1, 1}}}};
    const FabModelRead model = read(file);
    ASSERT_EQ(model.status, FabModelRead::Status::ok) << model.message;
    ASSERT_EQ(model.parts.size(), 1u) << "both nodes use one material: one part";
    const FabModelPart& part = model.parts.front();
    EXPECT_EQ(part.materialName, "satin");
    EXPECT_FLOAT_EQ(part.baseColor[1], 0.25f);
    EXPECT_FLOAT_EQ(part.roughness, 0.4f);
    EXPECT_FLOAT_EQ(part.emissive[2], 0.3f);
    ASSERT_EQ(part.mesh.vertexCount(), 6);
    ASSERT_EQ(part.mesh.indices.size(), 6u);
    // The first copy spans x 1..3, the mirrored one x -1..1 (mirrored about the parent's origin).
    EXPECT_FLOAT_EQ(part.mesh.boundsMin[0], -1.0f);
    EXPECT_FLOAT_EQ(part.mesh.boundsMax[0], 3.0f);
    EXPECT_FLOAT_EQ(part.mesh.boundsMax[1], 2.0f);
    for (std::size_t t = 0; t < 2; ++t) {
        EXPECT_GT(windingZ(part.mesh, t), 0.0f) << "triangle " << t << " still faces +z, where its normal points";
        const float* n = part.mesh.vertices.data() + part.mesh.indices[t * 3] * RoomMesh::kFloatsPerVertex + 3;
        EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1.0f, 1e-6f);
        EXPECT_NEAR(n[2], 1.0f, 1e-6f);
    }
}

TEST_F(FabModelReader, WhatItCannotDrawFaithfullyIsNamed)
{
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        FabModelRead::Status status;
    };
    const Case cases[] = {
        {"a texture", [](json& f) { f["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}}; },
         FabModelRead::Status::unsupported},
        {"an alpha mask", [](json& f) { f["materials"][0]["alphaMode"] = "MASK"; }, FabModelRead::Status::unsupported},
        {"no normals", [](json& f) { f["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
         FabModelRead::Status::unsupported},
        {"lines", [](json& f) { f["meshes"][0]["primitives"][0]["mode"] = 1; }, FabModelRead::Status::unsupported},
        {"a required extension", [](json& f) { f["extensionsRequired"] = {"KHR_draco_mesh_compression"}; f["extensionsUsed"] = {"KHR_draco_mesh_compression"}; },
         FabModelRead::Status::unsupported},
        {"a skin", [](json& f) { f["skins"] = {{{"joints", {0}}}}; }, FabModelRead::Status::unsupported},
        {"positions past the buffer", [](json& f) { f["accessors"][0]["count"] = 9; }, FabModelRead::Status::unreadable},
        {"an index past the vertices", [](json& f) { f["accessors"][0]["count"] = 2; f["accessors"][1]["count"] = 2; },
         FabModelRead::Status::unreadable},
        {"a node cycle", [](json& f) { f["nodes"] = {{{"mesh", 0}, {"children", {1}}}, {{"children", {0}}}}; },
         FabModelRead::Status::unreadable},
        {"a missing mesh", [](json& f) { f["nodes"][0]["mesh"] = 7; }, FabModelRead::Status::unreadable},
    };
    for (const Case& c : cases) {
        json file = triangleFile();
        c.change(file);
        const FabModelRead model = read(file);
        EXPECT_EQ(model.status, c.status) << c.what << ": " << model.message;
        EXPECT_TRUE(model.parts.empty()) << c.what;
        EXPECT_FALSE(model.message.empty()) << c.what;
    }
    EXPECT_EQ(readText("{ this is not glTF").status, FabModelRead::Status::unreadable);
    EXPECT_EQ(readFabModel("/nonexistent/model.glb").status, FabModelRead::Status::unreadable);
}

TEST_F(FabModelReader, TheRoomsOwnModelsReadAsOnePartPerMaterial)
{
    struct Case {
        const char* name;
        std::vector<std::string> materials;
    };
    const Case cases[] = {
        {"fab_cq_atmos_tower", {"satin black", "fabric grille", "brushed metal"}},
        {"fab_cq_laser_projector", {"projector body", "black trim", "anodised metal", "lens glass"}},
        {"fab_cq_recliner_row", {"upholstery", "seat base", "cup holder metal"}},
    };
    for (const Case& c : cases) {
        const FabModelRead model = readFabModel(std::string(CINEQUILL_FAB_ASSETS_DIR) + "/" + c.name + ".glb");
        ASSERT_EQ(model.status, FabModelRead::Status::ok) << c.name << ": " << model.message;
        std::vector<std::string> names;
        for (const FabModelPart& part : model.parts) {
            names.push_back(part.materialName);
            EXPECT_EQ(part.mesh.indices.size() % 3, 0u);
            EXPECT_FALSE(part.blend);
        }
        EXPECT_EQ(names, c.materials) << c.name;
    }
}

}  // namespace
}  // namespace cinequill
