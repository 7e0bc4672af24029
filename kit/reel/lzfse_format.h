// SPDX-License-Identifier: GPL-3.0-or-later
//
// Constants and small helpers shared by the LZFSE encoder and decoder (internal header).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace korvana::lzfse::detail {

constexpr std::uint32_t kMagicRaw = 0x2d787662;    // "bvx-"
constexpr std::uint32_t kMagicV1 = 0x31787662;     // "bvx1"
constexpr std::uint32_t kMagicV2 = 0x32787662;     // "bvx2"
constexpr std::uint32_t kMagicLzvn = 0x6e787662;   // "bvxn"
constexpr std::uint32_t kMagicEnd = 0x24787662;    // "bvx$"

constexpr int kLSymbols = 20;
constexpr int kMSymbols = 20;
constexpr int kDSymbols = 64;
constexpr int kLiteralSymbols = 256;
constexpr int kLStates = 64;
constexpr int kMStates = 64;
constexpr int kDStates = 256;
constexpr int kLiteralStates = 1024;

constexpr std::size_t kV1HeaderSize = 772;  // the plain header, padded to 4-byte alignment
constexpr std::size_t kV2FixedHeaderSize = 32;

constexpr std::uint32_t kMaxLValue = 315;
constexpr std::uint32_t kMaxMValue = 2359;
constexpr std::uint32_t kMaxDValue = 262139;

constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
constexpr std::array<std::int32_t, kLSymbols> kLBase = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                        10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
constexpr std::array<std::int32_t, kMSymbols> kMBase = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                        10, 11, 12, 13, 14, 15, 16, 24, 56, 312};

// Distance symbols come in groups of four sharing one count of extra bits.
constexpr std::array<std::uint8_t, kDSymbols> makeDExtraBits()
{
    std::array<std::uint8_t, kDSymbols> bits{};
    for (int i = 0; i < kDSymbols; ++i)
        bits[i] = static_cast<std::uint8_t>(i / 4);
    return bits;
}
constexpr std::array<std::int32_t, kDSymbols> makeDBase()
{
    std::array<std::int32_t, kDSymbols> base{};
    std::int32_t next = 0;
    for (int i = 0; i < kDSymbols; ++i) {
        base[i] = next;
        next += std::int32_t{1} << (i / 4);
    }
    return base;
}
constexpr auto kDExtraBits = makeDExtraBits();
constexpr auto kDBase = makeDBase();
static_assert(kDBase[63] == 229372 && kDBase[63] + (1 << 15) - 1 == std::int32_t(kMaxDValue));

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the format is little-endian, as is every machine we build for
}
inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
static_assert(std::endian::native == std::endian::little, "LZFSE code assumes a little-endian host");

// Table shift of a symbol with normalised frequency f among n states: n <= f << k < 2n.
inline int stateShift(int f, int nStates)
{
    return std::countl_zero(static_cast<std::uint32_t>(f)) - std::countl_zero(static_cast<std::uint32_t>(nStates));
}

// Decoders keep this many bytes of room past the output's end so that copies can move whole
// words at a time.
constexpr std::size_t kDecodeSlack = 64;

// Copies a match of length bytes from distance bytes back; may write up to 7 bytes past the end.
inline void copyMatch(std::uint8_t* dst, std::size_t distance, std::size_t length)
{
    const std::uint8_t* src = dst - distance;
    if (distance >= 8) {
        for (std::size_t i = 0; i < length; i += 8)
            std::memcpy(dst + i, src + i, 8);
        return;
    }
    // A short distance repeats a pattern: once eight bytes stand, each further word is the one
    // a whole number of periods back (the largest multiple of the distance up to eight).
    static constexpr std::uint8_t kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
    const std::size_t head = length < 8 ? length : 8;
    for (std::size_t i = 0; i < head; ++i)
        dst[i] = src[i];
    const std::size_t step = kStep[distance];
    for (std::size_t i = 8; i < length; i += step)
        store64(dst + i, load64(dst + i - step));
}

}  // namespace korvana::lzfse::detail
