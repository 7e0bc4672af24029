// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reads a furniture model file (glTF 2.0, binary .glb or text .gltf) into one triangle mesh
// per material, with every node's transform applied, in the room's vertex layout (position,
// normal, uv, tangent, binormal). This covers what the room's own models use: triangle meshes
// with flat physically based materials. A file that needs more (textures, skins, morph
// targets, animations, required extensions, alpha masks, meshes without normals) is reported
// as unsupported rather than drawn wrongly, so the caller can hand it to a full importer.
//
//   cinequill::FabModelRead read = cinequill::readFabModel("/…/fab_cq_atmos_tower.glb");
//   if (read.status == cinequill::FabModelRead::Status::ok)
//       for (const cinequill::FabModelPart& part : read.parts) { part.mesh; part.baseColor; }
#pragma once

#include "scene/room_mesh.h"

#include <array>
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

FabModelRead readFabModel(const std::string& path);

}  // namespace cinequill
