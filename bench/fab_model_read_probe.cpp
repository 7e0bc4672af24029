// SPDX-License-Identifier: GPL-3.0-or-later
//
// fab_model_read_probe: reads one model file with the room's model reader, as the room does,
// and prints what came of it, how long it took and the process's peak memory:
//   status=ok|unsupported|unreadable parts=N vertices=N ms=N max_rss_mb=N message=...
// bench/fab_model_hostile.sh runs it over the hostile models.
//
//   fab_model_read_probe MODEL
#include "scene/fab_model_reader.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fab_model_read_probe MODEL\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const cinequill::FabModelRead read = cinequill::readFabModel(argv[1]);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    long long vertices = 0;
    for (const cinequill::FabModelPart& part : read.parts)
        vertices += part.mesh.vertexCount();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const char* status = read.status == cinequill::FabModelRead::Status::ok            ? "ok"
                         : read.status == cinequill::FabModelRead::Status::unsupported ? "unsupported"
                                                                                      : "unreadable";
    std::printf("status=%s parts=%zu vertices=%lld ms=%lld max_rss_mb=%ld message=%s\n", status, read.parts.size(),
                vertices, static_cast<long long>(ms), usage.ru_maxrss / 1024, read.message.c_str());
    return 0;
}
