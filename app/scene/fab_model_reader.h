// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads a furniture model file (glTF 2.0, binary .glb or text .gltf) into one triangle mesh
// per material, with every node's transform applied, in the room's vertex layout (position,
// normal, uv, tangent, binormal). This covers what the room's own models use: triangle meshes
// with flat physically based materials. A file that needs more (textures, skins, morph
// targets, animations, required extensions, alpha masks, meshes without normals) is reported
// as unsupported rather than drawn wrongly, so the caller can hand it to a full importer.
//
// The files come from a folder anybody may have filled, so the reader never trusts them: a
// model may refer only to regular files inside its own folder (no way out through "..", an
// absolute path or a symbolic link, and never a pipe or a device, which are not even opened
// in a way that could wait), and every file, its nesting, its node tree, its vertex and index
// totals and the time taken stay within FabModelLimits. A file past any of them is unreadable,
// with a message saying which; only a file that passed every check is ever reported as
// unsupported, so what goes on to the full importer has been checked too. Safe to call from
// any thread; one call is a few milliseconds for the room's own models, and is meant to run
// off the GUI thread for anything else.
//
//   cinequill::FabModelRead read = cinequill::readFabModel("/…/fab_cq_atmos_tower.glb");
//   if (read.status == cinequill::FabModelRead::Status::ok)
//       for (const cinequill::FabModelPart& part : read.parts) { part.mesh; part.baseColor; }
#pragma once

#include "scene/room_mesh.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace cinequill {

struct FabModelPart {
    std::string materialName;
    RoomMesh mesh;
    // The material's factors as the file gives them.
    std::array<float, 4> baseColor{1.0f, 1.0f, 1.0f, 1.0f};
    float metalness = 1.0f;
    float roughness = 1.0f;
    std::array<float, 3> emissive{0.0f, 0.0f, 0.0f};
    bool blend = false;
    bool doubleSided = false;
};

struct FabModelRead {
    enum class Status { ok, unsupported, unreadable };
    Status status = Status::unreadable;
    std::vector<FabModelPart> parts;  // in the order of the file's materials; empty unless ok
    std::string message;              // why it is unsupported or unreadable
};

// How much one model may ask for. A piece of furniture is a few thousand triangles in a file
// of some hundred kilobytes; these leave room for far more detailed ones and stop a file long
// before it could take the machine's memory or the user's patience.
struct FabModelLimits {
    std::uint64_t maxFileBytes = 64u << 20;   // the model file, and each file it refers to
    std::uint64_t maxTotalBytes = 128u << 20;  // all of them together
    std::uint64_t maxJsonBytes = 32u << 20;    // the JSON text, embedded data included
    int maxJsonDepth = 64;                     // arrays and objects inside each other
    std::size_t maxJsonValues = 1'000'000;      // numbers, strings, … in the JSON text
    int maxNodeDepth = 128;                    // nodes under each other
    std::size_t maxNodeVisits = 100'000;      // nodes drawn, a node under several parents each time
    std::size_t maxVertices = 1'000'000;      // vertices drawn, every copy counted
    std::size_t maxIndices = 3'000'000;       // indices drawn, every copy counted
    std::chrono::milliseconds maxTime{10'000};
};

// Reads the model at path. `cancelled`, when given, is polled while reading: once it is true
// the read stops and reports unreadable.
FabModelRead readFabModel(const std::string& path, const FabModelLimits& limits = {},
                          const std::atomic<bool>* cancelled = nullptr);

}  // namespace cinequill
