// SPDX-License-Identifier: GPL-3.0-or-later
//
// Encode + decode of the theater blueprint, timed here and in share_codec_anchor.py (Python's
// json, hashlib, zlib and base64 doing the same steps) in the same run; prints the median
// microseconds of each and their ratio.
//
//   share_codec_compare [ROUNDS]     (default 20000; the anchor script sits next to the source)
#include "share/share_codec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

korvana::Korvana3DBlueprint theater()
{
    return korvana::Korvana3DBlueprint(1, korvana::BlueprintSceneKind::roomLayout,
                                       "Cinequill 135\" \xC2\xB7 7.1.4 Atmos", "ambient",
                                       {{"screenIn", 135.0}, {"seatFt", 13.5}, {"throw", 1.38}},
                                       {{"atmos", true}, {"blackout", false}, {"recliners", true}}, {});
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const auto doc = theater();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(rounds));
    std::size_t check = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto package = korvana::KorvanaUGCShareCodec::encode(doc);
        const auto back = korvana::KorvanaUGCShareCodec::decode(package.shareCode);
        const auto end = std::chrono::steady_clock::now();
        if (!back || !(*back == doc)) {
            std::fprintf(stderr, "round trip failed\n");
            return 1;
        }
        check += package.shareCode.size();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::nth_element(micros.begin(), micros.begin() + rounds / 2, micros.end());
    const double ours = micros[static_cast<std::size_t>(rounds / 2)];

    const std::string command = std::string("python3 '") + KORVANA_BENCH_DIR + "/share_codec_anchor.py' " +
                                std::to_string(rounds);
    FILE* pipe = popen(command.c_str(), "r");
    double anchor = 0;
    if (!pipe || std::fscanf(pipe, "%lf", &anchor) != 1 || pclose(pipe) != 0 || anchor <= 0) {
        std::fprintf(stderr, "the Python anchor did not run\n");
        return 1;
    }
    std::printf("theater blueprint encode+decode, median of %d rounds (code %zu chars)\n", rounds,
                check / static_cast<std::size_t>(rounds));
    std::printf("  korvana (C++):            %8.2f us\n", ours);
    std::printf("  Python json/zlib/hashlib: %8.2f us\n", anchor);
    std::printf("  ratio Python / korvana:   %8.2f x\n", anchor / ours);
    return 0;
}
