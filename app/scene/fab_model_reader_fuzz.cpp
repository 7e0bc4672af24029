// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the model reader as a binary (.glb) or text (.gltf) file, chosen by
// the first byte, in a model folder that holds the traps a hostile model aims at: a FIFO
// ("pipe.bin"), a sparse file of a gigabyte ("huge.bin"), a link out of the folder
// ("out-link.bin", "sub/up/"), and a well-formed buffer beside it ("in.bin", a triangle). Next
// to the folder lies "outside.bin", a well-formed buffer too, last read (its access time) at
// the epoch; "@DIR@" in the input stands for the folder's own absolute path, so absolute
// references are tried too.
//
// Whatever it reads must be a well-formed mesh within the limits (whole triangles whose indices
// stay within its vertices), and "outside.bin" must never have been read: its access time
// would move (on a file system that keeps access times, as relatime does). A hang on the FIFO
// shows as libFuzzer's timeout.
#include "scene/fab_model_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

void writeFile(const std::string& path, const void* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
}

// A triangle's positions, normals and indices, 80 bytes, as the seeds expect.
std::vector<unsigned char> triangleBuffer()
{
    const float floats[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    std::vector<unsigned char> bytes(sizeof floats + sizeof indices);
    std::memcpy(bytes.data(), floats, sizeof floats);
    std::memcpy(bytes.data() + sizeof floats, indices, sizeof indices);
    return bytes;
}

std::string g_outside;  // outside.bin

// The scratch folder with its traps, made once per process; returns the model folder.
const std::string& modelFolder()
{
    static const std::string folder = [] {
        std::string root = "/tmp/fab-model-fuzz-XXXXXX";
        if (!mkdtemp(root.data()))
            std::abort();
        const std::string models = root + "/models";
        if (::mkdir(models.c_str(), 0700) != 0 || ::mkdir((models + "/sub").c_str(), 0700) != 0)
            std::abort();
        const std::vector<unsigned char> buffer = triangleBuffer();
        g_outside = root + "/outside.bin";
        writeFile(g_outside, buffer.data(), buffer.size());
        const timespec epoch[2] = {{0, 0}, {0, UTIME_OMIT}};
        if (::utimensat(AT_FDCWD, g_outside.c_str(), epoch, 0) != 0)
            std::abort();
        writeFile(models + "/in.bin", buffer.data(), buffer.size());
        if (::mkfifo((models + "/pipe.bin").c_str(), 0600) != 0 ||
            ::symlink("../outside.bin", (models + "/out-link.bin").c_str()) != 0 ||
            ::symlink(root.c_str(), (models + "/sub/up").c_str()) != 0)
            std::abort();
        writeFile(models + "/huge.bin", nullptr, 0);
        if (::truncate((models + "/huge.bin").c_str(), off_t{1} << 30) != 0)
            std::abort();
        return models;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = modelFolder();
    const bool binary = size > 0 && (data[0] & 1);
    const std::string path = folder + (binary ? "/model.glb" : "/model.gltf");
    std::string bytes = size > 1 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
    for (std::size_t at = bytes.find("@DIR@"); at != std::string::npos; at = bytes.find("@DIR@", at + folder.size()))
        bytes.replace(at, 5, folder);
    writeFile(path, bytes.data(), bytes.size());

    // Smaller than the room's limits, so that each input is quick, but the same checks.
    cinequill::FabModelLimits limits;
    limits.maxNodeVisits = 2000;
    limits.maxVertices = 20000;
    limits.maxIndices = 60000;
    const cinequill::FabModelRead read = cinequill::readFabModel(path, limits);
    std::size_t vertices = 0, indices = 0;
    for (const cinequill::FabModelPart& part : read.parts) {
        const std::size_t count = static_cast<std::size_t>(part.mesh.vertexCount());
        vertices += count;
        indices += part.mesh.indices.size();
        if (part.mesh.indices.size() % 3 != 0 || part.mesh.vertices.size() != count * cinequill::RoomMesh::kFloatsPerVertex)
            std::abort();
        for (std::uint32_t index : part.mesh.indices)
            if (index >= count)
                std::abort();
    }
    if (vertices > limits.maxVertices || indices > limits.maxIndices)
        std::abort();
    struct stat outside {};
    if (::stat(g_outside.c_str(), &outside) != 0 || outside.st_atim.tv_sec != 0)
        std::abort();  // read from outside the model's folder
    return 0;
}
