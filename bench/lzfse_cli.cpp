// SPDX-License-Identifier: GPL-3.0-or-later
// Compresses or expands one file with our LZFSE codec, for whole-process timing next to other
// LZFSE tools on the same files:  lzfse_cli -encode|-decode -i IN -o OUT [-v]
// With -v it also prints the time of the encode or decode call alone, as "Speed: N ns/B" of the
// input, the way the other tools' verbose mode reports it.
#include "reel/lzfse.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int main(int argc, char** argv)
{
    const bool verbose = argc == 7 && std::strcmp(argv[6], "-v") == 0;
    if ((argc != 6 && !verbose) || std::strcmp(argv[2], "-i") != 0 || std::strcmp(argv[4], "-o") != 0) {
        std::fprintf(stderr, "usage: lzfse_cli -encode|-decode -i IN -o OUT [-v]\n");
        return 2;
    }
    const bool encode = std::strcmp(argv[1], "-encode") == 0;
    if (!encode && std::strcmp(argv[1], "-decode") != 0) {
        std::fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    std::vector<std::uint8_t> data;
    {
        const File in(std::fopen(argv[3], "rb"));
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[3]);
            return 1;
        }
        if (std::fseek(in.get(), 0, SEEK_END) == 0) {
            const long size = std::ftell(in.get());
            if (size > 0)
                data.reserve(static_cast<std::size_t>(size));
            std::rewind(in.get());
        }
        std::uint8_t chunk[1 << 16];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
            data.insert(data.end(), chunk, chunk + n);
    }
    std::vector<std::uint8_t> result;
    const auto start = std::chrono::steady_clock::now();
    if (encode) {
        result = korvana::lzfse::encode(data);
    } else {
        auto decoded = korvana::lzfse::decode(data, std::size_t{1} << 32);
        if (!decoded) {
            std::fprintf(stderr, "%s is not a valid LZFSE stream\n", argv[3]);
            return 1;
        }
        result = std::move(*decoded);
    }
    if (verbose) {
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        std::fprintf(stderr, "Speed: %.2f ns/B\n", took.count() / double(data.empty() ? 1 : data.size()));
    }
    const File out(std::fopen(argv[5], "wb"));
    if (!out || std::fwrite(result.data(), 1, result.size(), out.get()) != result.size() || std::fflush(out.get())) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
