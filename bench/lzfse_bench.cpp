// SPDX-License-Identifier: GPL-3.0-or-later
// LZFSE against zlib on the same data: encode vs deflate, decode vs inflate (bytes/s of the
// uncompressed input), with each one's compression ratio (input / packed bytes) as a counter.
// The data: replay-like JSON of 40 and 200 KB and text of 120 KB from the LZFSE test vectors,
// 250 KB of generated text and 3 MB of zeros. The decoder should keep up with inflate.
#include "reel/lzfse.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the named test vector from the directory given by KORVANA_LZFSE_VECTORS; if the file
// cannot be opened, the stream yields no bytes and the result is empty.
Bytes vector(const char* name)
{
    std::ifstream f(std::string(KORVANA_LZFSE_VECTORS "/") + name + ".bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Words, punctuation, line breaks and numbers in a fixed pseudo-random order.
Bytes text(std::size_t size)
{
    static const char* const kWords[] = {"the", "projector", "screen", "seat", "row", "acoustic", "panel",
                                         "throw", "distance", "of", "and", "subwoofer", "a", "is", "lumen",
                                         "calibration", "amplifier", "speaker", "ceiling", "wall", "carpet",
                                         "curtain", "bass", "treble"};
    // A fixed seed makes every run generate the same bytes, so results from different runs
    // compare.
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < size) {
        s += kWords[rng() % std::size(kWords)];
        const unsigned sep = rng() % 5;
        // sep is 0 to 4: three in five words are followed by a space, one in five by a comma, one
        // in five by a sentence end.
        s += sep < 3 ? " " : sep == 3 ? ", " : ".\n";
        if (rng() % 20 == 0)
            s += std::to_string(rng() % 100000) + " ";
    }
    // The loop overshoots by at most one word, separator and number; cutting back gives exactly
    // size bytes.
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

const Bytes& data(const std::string& name)
{
    // A function-local static, so every set is read or generated once, on the first call; each
    // benchmark calls data() before its timed loop, so the first one to run pays for this outside
    // its timing.
    static const std::map<std::string, Bytes> sets = {
        {"actions_40k", vector("actions_40k")},
        {"actions_200k", vector("actions_200k")},
        {"text_120k", vector("text_120k")},
        {"text_250k", text(250000)},
        {"zeros_3m", Bytes(3000000, 0)},
    };
    // Throws for a name not in the map, so the names passed by LZFSE_VS_ZLIB must match these
    // keys.
    return sets.at(name);
}

Bytes deflateBytes(const Bytes& in)
{
    // compressBound is zlib's worst-case output size; compress2 replaces size with the bytes
    // actually written, which the resize keeps.
    uLongf size = compressBound(in.size());
    Bytes out(size);
    compress2(out.data(), &size, in.data(), in.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

void BM_LzfseEncode(benchmark::State& state, const std::string& name)
{
    const Bytes& in = data(name);
    std::size_t packed = 0;
    for (auto _ : state) {
        auto out = korvana::lzfse::encode(in);
        // Only the last iteration's size is kept, and it feeds the ratio counter below.
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts uncompressed input bytes for every benchmark, so encoders with different
    // ratios are measured on the same scale.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(in.size()) / double(packed);
}

void BM_ZlibDeflate(benchmark::State& state, const std::string& name)
{
    const Bytes& in = data(name);
    std::size_t packed = 0;
    for (auto _ : state) {
        auto out = deflateBytes(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(in.size()) / double(packed);
}

void BM_LzfseDecode(benchmark::State& state, const std::string& name)
{
    const Bytes& in = data(name);
    // Packing happens once, before timing, so only decoding is measured.
    const Bytes packed = korvana::lzfse::encode(in);
    for (auto _ : state) {
        auto out = korvana::lzfse::decode(packed, in.size());
        if (!out || out->size() != in.size()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

void BM_ZlibInflate(benchmark::State& state, const std::string& name)
{
    const Bytes& in = data(name);
    const Bytes packed = deflateBytes(in);
    // The output buffer is allocated once; size is reset to its capacity each iteration because
    // uncompress overwrites it with the length produced.
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, packed.data(), packed.size()) != Z_OK) {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

// #set turns the set name into the key data() looks up, so LZFSE_VS_ZLIB(text_120k) registers four
// benchmarks named like BM_LzfseEncode/text_120k, all on the "text_120k" data.
#define LZFSE_VS_ZLIB(set)                                                                                   \
    BENCHMARK_CAPTURE(BM_LzfseEncode, set, #set);                                                            \
    BENCHMARK_CAPTURE(BM_ZlibDeflate, set, #set);                                                            \
    BENCHMARK_CAPTURE(BM_LzfseDecode, set, #set);                                                            \
    BENCHMARK_CAPTURE(BM_ZlibInflate, set, #set)

LZFSE_VS_ZLIB(actions_40k);
LZFSE_VS_ZLIB(actions_200k);
LZFSE_VS_ZLIB(text_120k);
LZFSE_VS_ZLIB(text_250k);
LZFSE_VS_ZLIB(zeros_3m);

}  // namespace
