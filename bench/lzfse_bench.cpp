// SPDX-License-Identifier: GPL-3.0-or-later
// LZFSE against zlib on the same JSON: encode vs deflate, decode vs inflate (bytes/s of the
// uncompressed JSON). The decoder should keep up with inflate.
#include "reel/lzfse.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& json()
{
    // A replay-like JSON array of about 200 KB from the shared test data.
    static const Bytes data = [] {
        std::ifstream f(KORVANA_LZFSE_VECTORS "/actions_200k.bin", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }();
    return data;
}

Bytes deflateBytes(const Bytes& in)
{
    uLongf size = compressBound(in.size());
    Bytes out(size);
    compress2(out.data(), &size, in.data(), in.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return out;
}

void BM_LzfseEncode(benchmark::State& state)
{
    const Bytes& in = json();
    std::size_t packed = 0;
    for (auto _ : state) {
        auto out = korvana::lzfse::encode(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(in.size()) / double(packed);
}

void BM_ZlibDeflate(benchmark::State& state)
{
    const Bytes& in = json();
    std::size_t packed = 0;
    for (auto _ : state) {
        auto out = deflateBytes(in);
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
    state.counters["ratio"] = double(in.size()) / double(packed);
}

void BM_LzfseDecode(benchmark::State& state)
{
    const Bytes& in = json();
    const Bytes packed = korvana::lzfse::encode(in);
    for (auto _ : state) {
        auto out = korvana::lzfse::decode(packed, in.size());
        if (!out || out->size() != in.size())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

void BM_ZlibInflate(benchmark::State& state)
{
    const Bytes& in = json();
    const Bytes packed = deflateBytes(in);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf size = out.size();
        if (uncompress(out.data(), &size, packed.data(), packed.size()) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

}  // namespace

BENCHMARK(BM_LzfseEncode);
BENCHMARK(BM_ZlibDeflate);
BENCHMARK(BM_LzfseDecode);
BENCHMARK(BM_ZlibInflate);
