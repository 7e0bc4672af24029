// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the model reader as a binary (.glb) or text (.gltf) file, chosen by
// the first byte. Whatever it reads must be a well-formed mesh: whole triangles whose indices
// stay within its vertices.
#include "scene/fab_model_reader.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/fab-model-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    const bool binary = size > 0 && (data[0] & 1);
    const std::string path = folder + (binary ? "/model.glb" : "/model.gltf");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 1)
        std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    const cinequill::FabModelRead read = cinequill::readFabModel(path);
    for (const cinequill::FabModelPart& part : read.parts) {
        const std::size_t vertices = static_cast<std::size_t>(part.mesh.vertexCount());
        if (part.mesh.indices.size() % 3 != 0 ||
            part.mesh.vertices.size() != vertices * cinequill::RoomMesh::kFloatsPerVertex)
            std::abort();
        for (std::uint32_t index : part.mesh.indices)
            if (index >= vertices)
                std::abort();
    }
    return 0;
}
