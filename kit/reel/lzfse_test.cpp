// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/lzfse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <new>

// The largest single allocation made while a test watches, to show what the decoder does not
// allocate.
namespace {
thread_local bool tWatching = false;
thread_local std::size_t tLargest = 0;
}  // namespace

void* operator new(std::size_t n)
{
    if (tWatching)
        tLargest = std::max(tLargest, n);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair an inlined free() with operator new.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace korvana {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends a few literal bytes one at a time: g++ 12 at -O3 misreads insert() of an initializer
// list at the end of a vector as a copy out of bounds.
void append(Bytes& bytes, std::initializer_list<std::uint8_t> more)
{
    for (const std::uint8_t b : more)
        bytes.push_back(b);
}
const std::filesystem::path kVectors = std::filesystem::path(KORVANA_LZFSE_VECTORS);

// Every stream in these tests expands to well under this.
std::optional<Bytes> unpack(std::span<const std::uint8_t> stream) { return lzfse::decode(stream, 64 << 20); }

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    EXPECT_TRUE(f) << path;
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

std::string magicSequence(const Bytes& stream)
{
    // Walks the block headers of our own encoder's output: stored, LZVN or packed blocks.
    std::string seq;
    std::size_t pos = 0;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(stream[at]) | std::uint32_t(stream[at + 1]) << 8 | std::uint32_t(stream[at + 2]) << 16 |
               std::uint32_t(stream[at + 3]) << 24;
    };
    while (pos + 4 <= stream.size()) {
        const std::string magic(stream.begin() + pos, stream.begin() + pos + 4);
        seq += (seq.empty() ? "" : " ") + magic;
        if (magic == "bvx$")
            break;
        if (magic == "bvx-")
            pos += 8 + u32(pos + 4);
        else if (magic == "bvxn")
            pos += 12 + u32(pos + 8);
        else if (magic == "bvx2") {
            const std::uint64_t f0 = u32(pos + 8) | std::uint64_t(u32(pos + 12)) << 32;
            const std::uint64_t f1 = u32(pos + 16) | std::uint64_t(u32(pos + 20)) << 32;
            pos += u32(pos + 24) + ((f0 >> 20) & 0xfffff) + ((f1 >> 40) & 0xfffff);
        } else
            break;
    }
    return seq;
}

TEST(Lzfse, EveryReferenceStreamDecodesToItsOriginal)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kVectors)) {
        const auto path = entry.path();
        if (path.extension() != ".lzfse" || path.stem().extension() == ".invalid")
            continue;
        ++count;
        SCOPED_TRACE(path.filename().string());
        const auto decoded = unpack(readFile(path));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, readFile(path.parent_path() / (path.stem().string() + ".bin")));
    }
    EXPECT_EQ(count, 13);
}

TEST(Lzfse, MalformedStreamsAreRejected)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kVectors)) {
        const auto path = entry.path();
        if (path.filename().string().find(".invalid.lzfse") == std::string::npos)
            continue;
        ++count;
        SCOPED_TRACE(path.filename().string());
        const auto decoded = unpack(readFile(path));
        if (path.filename() == "trailing_garbage.invalid.lzfse") {
            // Bytes after the end marker are not part of the stream.
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), "hello");
        } else {
            EXPECT_FALSE(decoded.has_value());
        }
    }
    EXPECT_EQ(count, 15);
}

// A packed block header whose sizes add up to less than the fixed header cannot be a block,
// whatever else it declares; the decoder must say so rather than step over it without moving.
TEST(Lzfse, BlockHeadersSmallerThanAHeaderAreRejected)
{
    struct Case {
        const char* name;
        std::uint32_t rawBytes;
        std::uint64_t f0, f1, f2;
    };
    const Case cases[] = {
        {"every field zero", 0, 0, 0, 0},
        {"100 literals claimed, no bytes", 100, 100, 0, 0},
        {"header size 31, no payload", 0, 0, 0, 31},
        {"header size 0, payload sizes 0, states set", 64, 64 | 1ull << 40, 0, 5ull << 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream(32, 0);
        auto put = [&](std::size_t at, std::uint64_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                stream[at + i] = std::uint8_t(v >> (8 * i));
        };
        put(0, 0x32787662, 4);  // "bvx2"
        put(4, c.rawBytes, 4);
        put(8, c.f0, 8);
        put(16, c.f1, 8);
        put(24, c.f2, 8);
        EXPECT_FALSE(unpack(stream).has_value());
        stream.insert(stream.end(), {'b', 'v', 'x', '$'});
        EXPECT_FALSE(unpack(stream).has_value());
    }
}

// The same block with its header written out plainly ("bvx1"): every field as a full-width
// little-endian integer and the frequency tables as 16-bit values.
Bytes asPlainHeaderStream(const Bytes& v2)
{
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(v2[at]) | std::uint32_t(v2[at + 1]) << 8 | std::uint32_t(v2[at + 2]) << 16 |
               std::uint32_t(v2[at + 3]) << 24;
    };
    const std::uint64_t f0 = u32(8) | std::uint64_t(u32(12)) << 32;
    const std::uint64_t f1 = u32(16) | std::uint64_t(u32(20)) << 32;
    const std::uint64_t f2 = u32(24) | std::uint64_t(u32(28)) << 32;
    auto bits = [](std::uint64_t v, int at, int n) { return std::uint32_t((v >> at) & ((1ull << n) - 1)); };
    const std::uint32_t headerSize = bits(f2, 0, 32), litBytes = bits(f0, 20, 20), lmdBytes = bits(f1, 40, 20);

    // Frequencies: a prefix code read from the low bits (2, 3 or 5 bits; 8 and 14 bits with a value).
    std::vector<std::uint16_t> freq;
    std::uint64_t acc = 0;
    int accBits = 0;
    std::size_t pos = 32;
    while (freq.size() < 360) {
        while (accBits <= 56 && pos < headerSize) {
            acc |= std::uint64_t(v2[pos++]) << accBits;
            accBits += 8;
        }
        int n;
        std::uint16_t value;
        if ((acc & 3) == 0) { n = 2; value = 0; }
        else if ((acc & 3) == 2) { n = 2; value = 1; }
        else if ((acc & 7) == 1) { n = 3; value = 2; }
        else if ((acc & 7) == 5) { n = 3; value = 3; }
        else if ((acc & 15) == 7) { n = 8; value = std::uint16_t(8 + ((acc >> 4) & 15)); }
        else if ((acc & 15) == 15) { n = 14; value = std::uint16_t(24 + ((acc >> 4) & 1023)); }
        else { n = 5; value = std::uint16_t(4 + ((acc >> 3) & 3)); }
        freq.push_back(value);
        acc >>= n;
        accBits -= n;
    }

    Bytes out(772, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = std::uint8_t(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        out[at] = std::uint8_t(v);
        out[at + 1] = std::uint8_t(v >> 8);
    };
    put32(0, 0x31787662);  // "bvx1"
    put32(4, u32(4));
    put32(8, litBytes + lmdBytes);
    put32(12, bits(f0, 0, 20));
    put32(16, bits(f0, 40, 20));
    put32(20, litBytes);
    put32(24, lmdBytes);
    put32(28, std::uint32_t(int(bits(f0, 60, 3)) - 7));
    for (int i = 0; i < 4; ++i)
        put16(32 + 2 * i, bits(f1, 10 * i, 10));
    put32(40, std::uint32_t(int(bits(f1, 60, 3)) - 7));
    put16(44, bits(f2, 32, 10));
    put16(46, bits(f2, 42, 10));
    put16(48, bits(f2, 52, 10));
    for (std::size_t i = 0; i < freq.size(); ++i)
        put16(50 + 2 * i, freq[i]);
    out.insert(out.end(), v2.begin() + headerSize, v2.begin() + headerSize + litBytes + lmdBytes);
    out.insert(out.end(), v2.begin() + headerSize + litBytes + lmdBytes, v2.end());  // the end marker
    return out;
}

TEST(Lzfse, PlainHeaderBlocksDecodeLikePackedOnes)
{
    for (const char* name : {"text_4096", "actions_40k", "repetitive_300k"}) {
        SCOPED_TRACE(name);
        const Bytes packed = readFile(kVectors / (std::string(name) + ".lzfse"));
        const Bytes plain = asPlainHeaderStream(packed);
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + 4), "bvx1");
        EXPECT_EQ(unpack(plain), readFile(kVectors / (std::string(name) + ".bin")));
    }
}

TEST(Lzfse, EveryTruncationOfAValidStreamIsRejected)
{
    const Bytes stream = readFile(kVectors / "mixed_blocks.lzfse");
    for (std::size_t n = 0; n < stream.size(); ++n)
        ASSERT_FALSE(unpack(std::span(stream).first(n)).has_value()) << n;
}

Bytes jsonLike(std::size_t size, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::string s = "[";
    while (s.size() < size) {
        s += R"({"actionTag":"tap_)" + std::to_string(rng() % 40) + R"(","tSec":)" + std::to_string(rng() % 9000) +
             "." + std::to_string(rng() % 100) + R"(,"valueA":)" + std::to_string(int(rng() % 2000) - 1000) +
             R"(,"valueB":0.25},)";
    }
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

Bytes randomBytes(std::size_t size, unsigned seed = 11)
{
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

// The LZVN opcode table of the published format, written out independently of the codec: what
// each first byte means and how many bytes its opcode spans before its literals.
enum class LzvnOp { SmallDistance, MediumDistance, LargeDistance, PreviousDistance, SmallLiterals,
                    LargeLiterals, SmallMatch, LargeMatch, Nop, End, Undefined };

LzvnOp lzvnOp(std::uint8_t op)
{
    if (op == 0x06)
        return LzvnOp::End;
    if (op == 0x0e || op == 0x16)
        return LzvnOp::Nop;
    if ((op >= 0x70 && op <= 0x7f) || (op >= 0xd0 && op <= 0xdf) || (op < 0x40 && (op & 7) == 6))
        return LzvnOp::Undefined;
    if (op >= 0xa0 && op <= 0xbf)
        return LzvnOp::MediumDistance;
    if (op >= 0xe0 && op <= 0xef)
        return op == 0xe0 ? LzvnOp::LargeLiterals : LzvnOp::SmallLiterals;
    if (op >= 0xf0)
        return op == 0xf0 ? LzvnOp::LargeMatch : LzvnOp::SmallMatch;
    if ((op & 7) == 7)
        return LzvnOp::LargeDistance;
    return (op & 7) == 6 ? LzvnOp::PreviousDistance : LzvnOp::SmallDistance;
}

// Walks every LZVN block of a stream opcode by opcode. Returns the opcodes seen, or a message
// naming the first one the format does not define (or a payload that does not parse).
struct LzvnWalk {
    std::size_t opcodes = 0;
    std::string error;
};

LzvnWalk walkLzvnOpcodes(const Bytes& stream)
{
    LzvnWalk walk;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(stream[at]) | std::uint32_t(stream[at + 1]) << 8 | std::uint32_t(stream[at + 2]) << 16 |
               std::uint32_t(stream[at + 3]) << 24;
    };
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        const std::string magic(stream.begin() + pos, stream.begin() + pos + 4);
        if (magic == "bvx-") {
            pos += 8 + u32(pos + 4);
            continue;
        }
        if (magic == "bvx2") {
            const std::uint64_t f0 = u32(pos + 8) | std::uint64_t(u32(pos + 12)) << 32;
            const std::uint64_t f1 = u32(pos + 16) | std::uint64_t(u32(pos + 20)) << 32;
            pos += u32(pos + 24) + ((f0 >> 20) & 0xfffff) + ((f1 >> 40) & 0xfffff);
            continue;
        }
        if (magic != "bvxn")
            break;
        const std::size_t end = pos + 12 + u32(pos + 8);
        std::size_t i = pos + 12;
        for (bool done = false; !done;) {
            if (i >= end) {
                walk.error = "payload ends without an end-of-stream opcode";
                return walk;
            }
            const std::uint8_t op = stream[i];
            ++walk.opcodes;
            std::size_t literals = 0;
            switch (lzvnOp(op)) {
            case LzvnOp::Undefined:
                walk.error = "undefined opcode 0x" + (std::stringstream() << std::hex << int(op)).str() +
                             " at byte " + std::to_string(i);
                return walk;
            case LzvnOp::End: done = true; i += 8; break;
            case LzvnOp::Nop:
            case LzvnOp::SmallMatch: i += 1; break;
            case LzvnOp::LargeMatch: i += 2; break;
            case LzvnOp::SmallLiterals: literals = op & 15; i += 1; break;
            case LzvnOp::LargeLiterals: literals = stream[i + 1] + 16u; i += 2; break;
            case LzvnOp::PreviousDistance: literals = op >> 6; i += 1; break;
            case LzvnOp::SmallDistance: literals = op >> 6; i += 2; break;
            case LzvnOp::LargeDistance: literals = op >> 6; i += 3; break;
            case LzvnOp::MediumDistance: literals = (op >> 3) & 3; i += 3; break;
            }
            i += literals;
        }
        if (i != end) {
            walk.error = "end-of-stream opcode is not the last in its block";
            return walk;
        }
        pos = end;
    }
    return walk;
}

Bytes textLike(std::size_t size, unsigned seed)
{
    static const char* const kWords[] = {"the", "projector", "screen", "seat", "row", "acoustic", "panel",
                                         "throw", "distance", "of", "and", "subwoofer", "a", "is", "lumen"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        s += kWords[rng() % std::size(kWords)];
        s += rng() % 9 == 0 ? ".\n" : rng() % 5 == 0 ? ", " : " ";
        if (rng() % 13 == 0)
            s += std::to_string(rng() % 100000);
    }
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

Bytes repetitive(std::size_t size, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes unit(1 + rng() % 40);
    for (auto& x : unit)
        x = static_cast<std::uint8_t>('a' + rng() % 6);
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = rng() % 200 == 0 ? std::uint8_t('#') : unit[i % unit.size()];
    return b;
}

TEST(Lzfse, OurLzvnBlocksUseOnlyDefinedOpcodes)
{
    std::size_t opcodes = 0;
    for (std::size_t size = 1; size <= 65536; size = size * 9 / 8 + 1) {
        // Inputs from 4 KiB up are packed into other block kinds; one seed shows that.
        const unsigned seeds = size < 4096 ? 3 : 1;
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            const std::pair<const char*, Bytes> inputs[] = {
                {"text", textLike(size, seed)},
                {"json", jsonLike(size, seed)},
                {"random", randomBytes(size, seed)},
                {"repetitive", repetitive(size, seed)},
            };
            for (const auto& [kind, input] : inputs) {
                SCOPED_TRACE(std::string(kind) + " of " + std::to_string(size) + " bytes, seed " + std::to_string(seed));
                const Bytes packed = lzfse::encode(input);
                const LzvnWalk walk = walkLzvnOpcodes(packed);
                ASSERT_EQ(walk.error, "");
                opcodes += walk.opcodes;
                ASSERT_EQ(unpack(packed), input);
            }
        }
    }
    // Small inputs are LZVN-coded, so the walk must have seen plenty of opcodes.
    EXPECT_GT(opcodes, 10000u);
}

TEST(Lzfse, EveryUndefinedLzvnOpcodeIsRejected)
{
    // Each undefined opcode sits in a stream that would be valid if it were read by the LLMMMDDD
    // rule of its neighbours: 0-3 literals, a match of 3-10 bytes at a distance that exists.
    int undefined = 0;
    for (int code = 0; code < 256; ++code) {
        const auto op = std::uint8_t(code);
        if (lzvnOp(op) != LzvnOp::Undefined)
            continue;
        ++undefined;
        // "hello", "ooo" (distance 1), then 5 x 271 more bytes at that distance: 1,363 bytes.
        Bytes payload = {0xe5, 'h', 'e', 'l', 'l', 'o', 0x00, 0x01};
        for (int i = 0; i < 5; ++i)
            append(payload, {0xf0, 0xff});
        payload.push_back(op);
        if ((op & 7) == 7)
            append(payload, {0x01, 0x00});
        else if ((op & 7) != 6)
            payload.push_back(0x01);
        const std::size_t literals = op >> 6, match = ((op >> 3) & 7) + 3u;
        payload.insert(payload.end(), literals, 'x');
        append(payload, {0x06, 0, 0, 0, 0, 0, 0, 0});
        const std::uint32_t raw = std::uint32_t(1363 + literals + match);
        Bytes stream = {'b', 'v', 'x', 'n', std::uint8_t(raw), std::uint8_t(raw >> 8), 0, 0,
                        std::uint8_t(payload.size()), 0, 0, 0};
        stream.insert(stream.end(), payload.begin(), payload.end());
        append(stream, {'b', 'v', 'x', '$'});
        EXPECT_FALSE(unpack(stream).has_value()) << "opcode " << code;
    }
    EXPECT_EQ(undefined, 37);
}

TEST(Lzfse, OurStreamsRoundTripWithTheExpectedBlockKinds)
{
    struct Case {
        const char* name;
        Bytes input;
        const char* blocks;
    };
    const std::string runs(5000, 'z');
    const Case cases[] = {
        {"empty", {}, "bvx- bvx$"},
        {"one byte", {0x41}, "bvx- bvx$"},
        {"seven bytes", {1, 2, 3, 4, 5, 6, 7}, "bvx- bvx$"},
        {"small json", jsonLike(3000), "bvxn bvx$"},
        {"small random", randomBytes(3000), "bvx- bvx$"},
        {"4 KiB json", jsonLike(4096), "bvx2 bvx$"},
        {"200 KiB json", jsonLike(200 * 1024), nullptr},
        {"one long run", Bytes(runs.begin(), runs.end()), "bvx2 bvx$"},
        {"random 300 KiB", randomBytes(300 * 1024), "bvx- bvx$"},
        {"2 MiB json", jsonLike(2 << 20), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes packed = lzfse::encode(c.input);
        const auto back = unpack(packed);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.input);
        if (c.blocks) {
            EXPECT_EQ(magicSequence(packed), c.blocks);
        }
        if (c.input.size() > 100000 && c.input[0] == '[') {
            EXPECT_LT(packed.size(), c.input.size() / 4);
        }
    }
}

// Decodes with a limit and reports the largest single allocation made meanwhile.
std::pair<std::optional<Bytes>, std::size_t> decodeWatched(const Bytes& stream, std::size_t limit)
{
    tLargest = 0;
    tWatching = true;
    auto result = lzfse::decode(stream, limit);
    tWatching = false;
    return {std::move(result), tLargest};
}

TEST(Lzfse, OutputPastTheCallersLimitIsRefusedBeforeItIsAllocated)
{
    // 1 MiB of zeros packs into one block of a few hundred bytes; ten copies of that block make
    // a stream of a few kilobytes that expands to 10 MiB.
    constexpr std::size_t kMiB = 1 << 20;
    const Bytes block = [&] {
        Bytes one = lzfse::encode(Bytes(kMiB, 0));
        EXPECT_EQ(magicSequence(one), "bvx2 bvx$");
        one.erase(one.end() - 4, one.end());  // the end-of-stream marker
        return one;
    }();
    Bytes stream;
    for (int i = 0; i < 10; ++i)
        stream.insert(stream.end(), block.begin(), block.end());
    append(stream, {'b', 'v', 'x', '$'});
    ASSERT_LT(stream.size(), 10000u);

    const auto [whole, wholeLargest] = decodeWatched(stream, 10 * kMiB);
    EXPECT_EQ(whole, Bytes(10 * kMiB, 0));
    EXPECT_GE(wholeLargest, 10 * kMiB);  // the watch sees the output buffer

    struct Case {
        const char* name;
        std::size_t limit;
    };
    for (const Case& c : {Case{"one byte short", 10 * kMiB - 1}, Case{"inside the fourth block", 3 * kMiB + kMiB / 2},
                          Case{"inside the first block", 1000}, Case{"nothing", 0}}) {
        SCOPED_TRACE(c.name);
        const auto [refused, largest] = decodeWatched(stream, c.limit);
        EXPECT_FALSE(refused.has_value());
        EXPECT_LE(largest, std::max<std::size_t>(c.limit + 64, 64 * 1024));
    }
    // The limit counts the output of every block kind.
    const Bytes hello = readFile(kVectors / "hello.lzfse"), json = readFile(kVectors / "json_3k.lzfse");
    EXPECT_EQ(lzfse::decode(hello, 5).value_or(Bytes{}).size(), 5u);
    EXPECT_FALSE(lzfse::decode(hello, 4).has_value());
    EXPECT_EQ(lzfse::decode(json, 2964).value_or(Bytes{}).size(), 2964u);
    EXPECT_FALSE(lzfse::decode(json, 2963).has_value());
}

TEST(Lzfse, ReferenceOriginalsRoundTripThroughOurEncoder)
{
    for (const char* name : {"text_4096", "actions_40k", "actions_200k", "repetitive_300k", "text_120k", "json_3k"}) {
        SCOPED_TRACE(name);
        const Bytes original = readFile(kVectors / (std::string(name) + ".bin"));
        const Bytes packed = lzfse::encode(original);
        const Bytes reference = readFile(kVectors / (std::string(name) + ".lzfse"));
        EXPECT_EQ(unpack(packed), original);
        // Within reach of the stream sizes in the shared vectors.
        EXPECT_LT(packed.size(), reference.size() * 13 / 10 + 64);
    }
}

}  // namespace
}  // namespace korvana
