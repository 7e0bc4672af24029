// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana bounce: the colour the neural radiance cache learns for the room's ambient fill.
#include "command.h"

#include "radiance/korvana_neural_radiance_cache.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

// "x,y,z" -> three floats.
bool parseTriple(const std::string& text, korvana::Float3& out)
{
    float v[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        const auto [next, ec] = std::from_chars(p, end, v[i]);
        if (ec != std::errc())
            return false;
        p = next;
        if (i < 2) {
            if (p == end || *p != ',')
                return false;
            ++p;
        }
    }
    if (p != end)
        return false;
    out = {v[0], v[1], v[2]};
    return true;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: korvana bounce [--emitter X,Y,Z] [--warm R,G,B] [--sky R,G,B] [--at X,Y,Z]\n"
                 "defaults are the room's: emitter 0,1.5,-2.9  warm 0.32,0.64,1  sky 0.18,0.24,0.38  at 0,1.4,0\n");
    return 2;
}

int runBounce(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args))
        return usage();
    korvana::Float3 emitter{0.0f, 1.5f, -2.9f};
    korvana::Float3 warm{0.32f, 0.64f, 1.0f};
    korvana::Float3 sky{0.18f, 0.24f, 0.38f};
    korvana::Float3 at{0.0f, 1.4f, 0.0f};
    for (size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        korvana::Float3* target = args[i] == "--emitter" ? &emitter
                                  : args[i] == "--warm"  ? &warm
                                  : args[i] == "--sky"   ? &sky
                                  : args[i] == "--at"    ? &at
                                                         : nullptr;
        if (!target || !parseTriple(args[i + 1], *target))
            return usage();
    }
    const korvana::Float3 fill = korvana::KorvanaNeuralRadianceCache::computeSceneBounceFill(emitter, warm, sky, at);
    std::printf("%.6f %.6f %.6f\n", static_cast<double>(fill.x), static_cast<double>(fill.y),
                static_cast<double>(fill.z));
    return 0;
}

}  // namespace

KORVANA_COMMAND(bounce, "bounce [--emitter X,Y,Z] [--warm R,G,B] [--sky R,G,B] [--at X,Y,Z]",
                "the learned colour of the room's ambient bounce fill", runBounce);
