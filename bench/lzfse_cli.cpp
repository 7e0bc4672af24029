// SPDX-License-Identifier: GPL-3.0-or-later
// Compresses or expands one file with our LZFSE codec, for whole-process timing next to other
// LZFSE tools on the same files:  lzfse_cli -encode|-decode -i IN -o OUT
#include "reel/lzfse.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 6 || std::strcmp(argv[2], "-i") != 0 || std::strcmp(argv[4], "-o") != 0) {
        std::fprintf(stderr, "usage: lzfse_cli -encode|-decode -i IN -o OUT\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    const std::vector<std::uint8_t> data(std::istreambuf_iterator<char>(in), {});
    std::vector<std::uint8_t> result;
    if (std::strcmp(argv[1], "-encode") == 0) {
        result = korvana::lzfse::encode(data);
    } else if (std::strcmp(argv[1], "-decode") == 0) {
        auto decoded = korvana::lzfse::decode(data, std::size_t{1} << 32);
        if (!decoded) {
            std::fprintf(stderr, "%s is not a valid LZFSE stream\n", argv[3]);
            return 1;
        }
        result = std::move(*decoded);
    } else {
        std::fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[5], std::ios::binary);
    out.write(reinterpret_cast<const char*>(result.data()), std::streamsize(result.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
