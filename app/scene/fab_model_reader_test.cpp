// SPDX-License-Identifier: GPL-3.0-or-later
// Reading model files directly: node transforms applied (mirroring turns the winding round),
// one part per material, and every file it cannot draw faithfully reported as unsupported or
// unreadable rather than drawn wrong. Hostile files (references out of the model's folder, to
// pipes or huge files; deep or wide node trees; more geometry than a model may have) are
// refused with the reason, never read, hung on or crashed on.
#include "scene/fab_model_reader.h"

#include "core/base64.h"
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "scene/fab_model_file.h"

#include <QGuiApplication>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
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

std::string dataUri(const std::vector<unsigned char>& bytes)
{
    return "data:application/octet-stream;base64," + korvana::base64Encode(std::string(bytes.begin(), bytes.end()));
}

// The buffer of triangleFile(): positions, normals, indices (and two bytes of padding).
std::vector<unsigned char> triangleBytes()
{
    std::vector<unsigned char> bytes;
    append(bytes, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    append(bytes, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    append(bytes, std::vector<std::uint16_t>{0, 1, 2, 0});
    return bytes;
}

// One triangle in the z = 0 plane facing +z (counter-clockwise seen from +z), with normals,
// under the nodes the case gives; accessors 0 positions, 1 normals, 2 indices.
json triangleFile()
{
    const std::vector<unsigned char> bytes = triangleBytes();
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
        {"buffers", {{{"byteLength", bytes.size()}, {"uri", dataUri(bytes)}}}},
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

// A square grid of side × side vertices in the z = 0 plane, two triangles per cell, as one
// mesh (accessors 0 positions, 1 normals, 2 indices) drawn by `primitives` primitives.
json gridFile(int side, int primitives)
{
    std::vector<float> positions, normals;
    std::vector<std::uint32_t> indices;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            positions.insert(positions.end(), {static_cast<float>(i), static_cast<float>(j), 0.0f});
            normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const auto a = static_cast<std::uint32_t>(j * side + i);
            const auto w = static_cast<std::uint32_t>(side);
            indices.insert(indices.end(), {a, a + 1, a + w, a + 1, a + w + 1, a + w});
        }
    }
    std::vector<unsigned char> bytes;
    append(bytes, positions);
    append(bytes, normals);
    append(bytes, indices);
    const std::size_t vertices = positions.size() / 3;
    json primitive = {{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}};
    return {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"mesh", 0}}}},
        {"meshes", {{{"primitives", json(static_cast<std::size_t>(primitives), primitive)}}}},
        {"buffers", {{{"byteLength", bytes.size()}, {"uri", dataUri(bytes)}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", vertices * 12}},
          {{"buffer", 0}, {"byteOffset", vertices * 12}, {"byteLength", vertices * 12}},
          {{"buffer", 0}, {"byteOffset", vertices * 24}, {"byteLength", indices.size() * 4}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", vertices}, {"type", "VEC3"},
           {"min", {0, 0, 0}}, {"max", {side - 1, side - 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", vertices}, {"type", "VEC3"}},
          {{"bufferView", 2}, {"componentType", 5125}, {"count", indices.size()}, {"type", "SCALAR"}}}},
    };
}

// count nodes, each the only child of the one before, the last drawing mesh 0.
json nestedNodes(int count)
{
    json nodes = json::array();
    for (int k = 0; k + 1 < count; ++k)
        nodes.push_back({{"children", {k + 1}}});
    nodes.push_back({{"mesh", 0}});
    return nodes;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file of `size` bytes that takes no disk: a glTF binary header, then a hole.
void writeSparseGlb(const std::filesystem::path& path, off_t size)
{
    writeBytes(path, std::string("glTF\x02\0\0\0\0\0\0\0", 12));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

// The room's limits, but time: the cases here must not depend on how fast the machine is (a
// sanitizer build on a loaded machine reads many times slower); the time limit has its own test.
FabModelLimits untimed()
{
    FabModelLimits limits;
    limits.maxTime = std::chrono::hours(1);
    return limits;
}

class FabModelReader : public ::testing::Test {
protected:
    FabModelRead read(const json& file, const FabModelLimits& limits = untimed(), const std::atomic<bool>* cancelled = nullptr)
    {
        return readText(file.dump(), limits, cancelled);
    }
    FabModelRead readText(const std::string& text, const FabModelLimits& limits = untimed(),
                          const std::atomic<bool>* cancelled = nullptr)
    {
        const std::string path = (m_dir / ("model" + std::to_string(m_count++) + ".gltf")).string();
        std::ofstream(path) << text;
        return readFabModel(path, limits, cancelled);
    }
    const std::filesystem::path& dir() const { return m_dir.path(); }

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
        const FabModelRead model = readFabModel(std::string(CINEQUILL_FAB_ASSETS_DIR) + "/" + c.name + ".glb", untimed());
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

// A model reads its buffers and images only from regular files inside its own folder, however
// the path is spelt; the open never waits on a pipe, and a file too large is not read at all.
TEST_F(FabModelReader, ReadsOnlyRegularFilesInsideItsOwnFolder)
{
    namespace fs = std::filesystem;
    const fs::path models = dir() / "models";
    fs::create_directories(models / "sub");
    const std::vector<unsigned char> bytes = triangleBytes();
    const std::string buffer(bytes.begin(), bytes.end());
    writeBytes(dir() / "outside.bin", buffer);
    writeBytes(models / "inside.bin", buffer);
    fs::create_symlink("../outside.bin", models / "out-link.bin");
    fs::create_symlink("inside.bin", models / "in-link.bin");
    fs::create_symlink(fs::absolute(dir()), models / "sub" / "up");
    ASSERT_EQ(::mkfifo((models / "pipe.bin").c_str(), 0600), 0);
    writeSparseGlb(models / "huge.bin", off_t{1} << 30);

    struct Case {
        std::string uri;
        const char* says;  // in the message; nullptr when the model reads
    };
    const Case cases[] = {
        {"inside.bin", nullptr},
        {"in-link.bin", nullptr},
        {"sub/../inside.bin", nullptr},
        {"../outside.bin", "outside its folder"},
        {"..%2Foutside.bin", "outside its folder"},
        {"sub/../../outside.bin", "outside its folder"},
        {(dir() / "outside.bin").string(), "outside its folder"},
        {"out-link.bin", "outside its folder"},
        {"sub/up/outside.bin", "outside its folder"},
        {"pipe.bin", "FIFO"},
        {"huge.bin", "larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        json file = triangleFile();
        file["buffers"][0]["uri"] = c.uri;
        const std::string path = (models / "model.gltf").string();
        writeBytes(path, file.dump());
        const FabModelRead model = readFabModel(path, untimed());
        if (!c.says) {
            EXPECT_EQ(model.status, FabModelRead::Status::ok) << model.message;
            continue;
        }
        EXPECT_EQ(model.status, FabModelRead::Status::unreadable);
        EXPECT_NE(model.message.find(c.says), std::string::npos) << model.message;
        EXPECT_TRUE(model.parts.empty());
    }

    // An image is not needed to draw, but the full importer would read it: one that may not
    // be read makes the file unreadable, where a missing one only leaves it to the importer.
    for (const auto& [uri, status] : {std::pair{"../outside.bin", FabModelRead::Status::unreadable},
                                      std::pair{"pipe.bin", FabModelRead::Status::unreadable},
                                      std::pair{"missing.png", FabModelRead::Status::unsupported}}) {
        SCOPED_TRACE(uri);
        json file = triangleFile();
        file["images"] = {{{"uri", uri}}};
        file["textures"] = {{{"source", 0}}};
        file["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
        const std::string path = (models / "textured.gltf").string();
        writeBytes(path, file.dump());
        EXPECT_EQ(readFabModel(path, untimed()).status, status) << readFabModel(path, untimed()).message;
    }

    // The model file itself: a pipe or a file too large is refused before it is read.
    EXPECT_NE(readFabModel((models / "pipe.bin").string(), untimed()).message.find("FIFO"), std::string::npos);
    writeSparseGlb(models / "terabyte.glb", off_t{1} << 40);
    const FabModelRead terabyte = readFabModel((models / "terabyte.glb").string(), untimed());
    EXPECT_EQ(terabyte.status, FabModelRead::Status::unreadable);
    EXPECT_NE(terabyte.message.find("larger than 64 MiB"), std::string::npos) << terabyte.message;
}

// What a model asks of the machine is bounded before it is built: depth and breadth of its node
// tree, nesting of its JSON, and the vertices and indices it draws, every copy counted. A file
// past a limit is unreadable even where it would otherwise go to the full importer.
TEST_F(FabModelReader, ModelsPastTheLimitsAreRefusedWithTheReason)
{
    struct Case {
        const char* what;
        std::function<std::string()> text;
        const char* says;
    };
    const json grid = gridFile(226, 1);  // 51,076 vertices, 303,750 indices
    const Case cases[] = {
        {"a chain of 30,000 nodes",
         [] {
             json f = triangleFile();
             f["nodes"] = nestedNodes(30'000);
             return f.dump();
         },
         "nest deeper than 128"},
        {"a chain of 50,000 nodes",
         [] {
             json f = triangleFile();
             f["nodes"] = nestedNodes(50'000);
             return f.dump();
         },
         "nest deeper than 128"},
        {"a textured model of 200 nested nodes",
         [] {
             json f = triangleFile();
             f["nodes"] = nestedNodes(200);
             f["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
             return f.dump();
         },
         "nest deeper than 128"},
        {"40 levels of nodes, each with the next level twice as its children",
         [] {
             json f = triangleFile();
             json nodes = json::array();
             for (int k = 0; k < 40; ++k)
                 nodes.push_back({{"children", {k + 1, k + 1}}});
             nodes.push_back({{"mesh", 0}});
             f["nodes"] = nodes;
             return f.dump();
         },
         "draws more than 100000 nodes"},
        {"a mesh of 51,076 vertices under 100 nodes",
         [&grid] {
             json f = grid;
             json nodes = {{{"children", json::array()}}};
             for (int k = 0; k < 100; ++k) {
                 nodes[0]["children"].push_back(k + 1);
                 nodes.push_back({{"mesh", 0}, {"translation", {k, 0, 0}}});
             }
             f["nodes"] = nodes;
             return f.dump();
         },
         "draws more than"},
        {"JSON nested 100,000 deep in a node's extras",
         [] {
             std::string text = triangleFile().dump();
             const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
             text.replace(text.find("\"nodes\":[{"), 10, "\"nodes\":[{\"extras\":" + deep + ",");
             return text;
         },
         "nests deeper than 64"},
    };
    for (const Case& c : cases) {
        const FabModelRead model = readText(c.text());
        EXPECT_EQ(model.status, FabModelRead::Status::unreadable) << c.what << ": " << model.message;
        EXPECT_NE(model.message.find(c.says), std::string::npos) << c.what << ": " << model.message;
    }

    // The same mesh once is well within them, and read whole.
    const FabModelRead one = read(grid);
    ASSERT_EQ(one.status, FabModelRead::Status::ok) << one.message;
    EXPECT_EQ(one.parts.front().mesh.vertexCount(), 226 * 226);
    EXPECT_EQ(one.parts.front().mesh.indices.size(), 225u * 225u * 6u);
}

// Many primitives within the limits read whole, each placed after the ones before.
TEST_F(FabModelReader, ReadsManyPrimitivesIntoOnePart)
{
    const FabModelRead model = read(gridFile(10, 5'000));
    ASSERT_EQ(model.status, FabModelRead::Status::ok) << model.message;
    ASSERT_EQ(model.parts.size(), 1u);
    const RoomMesh& mesh = model.parts.front().mesh;
    ASSERT_EQ(mesh.vertexCount(), 5'000 * 100);
    ASSERT_EQ(mesh.indices.size(), 5'000u * 81u * 6u);
    // The last primitive's first triangle uses the last primitive's vertices.
    const std::size_t lastFirst = 4'999u * 81u * 6u;
    EXPECT_EQ(mesh.indices[lastFirst], 4'999u * 100u);
    EXPECT_EQ(mesh.indices.back(), 4'999u * 100u + 98u);
}

// A read stops when its time is up or its caller no longer wants it.
TEST_F(FabModelReader, StopsWhenOutOfTimeOrCancelled)
{
    FabModelLimits noTime;
    noTime.maxTime = std::chrono::milliseconds(0);
    const FabModelRead late = read(triangleFile(), noTime);
    EXPECT_EQ(late.status, FabModelRead::Status::unreadable);
    EXPECT_NE(late.message.find("longer than 0 ms"), std::string::npos) << late.message;

    const std::atomic<bool> cancelled{true};
    const FabModelRead stopped = read(triangleFile(), untimed(), &cancelled);
    EXPECT_EQ(stopped.status, FabModelRead::Status::unreadable);
    EXPECT_NE(stopped.message.find("cancelled"), std::string::npos) << stopped.message;

    const std::atomic<bool> wanted{false};
    EXPECT_EQ(read(triangleFile(), untimed(), &wanted).status, FabModelRead::Status::ok);
}

// The QML side reads on a worker thread: setting the source returns at once, with the status
// Loading, whatever the file; the result arrives on the object's thread.
TEST_F(FabModelReader, TheQmlFileReadsOffTheCallingThread)
{
    korvana::testing::qtApplication<QGuiApplication>();
    ASSERT_EQ(::mkfifo((dir() / "pipe.bin").c_str(), 0600), 0);
    json hostile = triangleFile();
    hostile["buffers"][0]["uri"] = "pipe.bin";
    writeBytes(dir() / "hostile.gltf", hostile.dump());
    writeBytes(dir() / "fine.gltf", triangleFile().dump());

    FabModelFile file;
    file.setSource(QUrl::fromLocalFile(QString::fromStdString((dir() / "hostile.gltf").string())));
    EXPECT_EQ(file.status(), FabModelFile::Loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.status() != FabModelFile::Loading; }, 60000));
    EXPECT_EQ(file.status(), FabModelFile::Error);
    EXPECT_TRUE(file.errorString().contains(QStringLiteral("FIFO"))) << file.errorString().toStdString();
    EXPECT_TRUE(file.parts().isEmpty());

    // A new source is read in its turn, the old result gone.
    file.setSource(QUrl::fromLocalFile(QString::fromStdString((dir() / "fine.gltf").string())));
    EXPECT_EQ(file.status(), FabModelFile::Loading);
    EXPECT_TRUE(file.errorString().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.status() != FabModelFile::Loading; }, 60000));
    EXPECT_EQ(file.status(), FabModelFile::Ready) << file.errorString().toStdString();
    EXPECT_EQ(file.parts().size(), 1);
}

}  // namespace
}  // namespace cinequill
