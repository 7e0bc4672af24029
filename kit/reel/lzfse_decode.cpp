// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/lzfse.h"
#include "reel/lzfse_format.h"
#include "reel/lzfse_lzvn.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korvana::lzfse {

using namespace detail;

namespace {

// One entry of a literal decoding table: next state = delta + (k bits read).
struct SymbolEntry {
    std::int8_t k;
    std::uint8_t symbol;
    std::int16_t delta;
};

// One entry of an L, M or D decoding table: the state bits and the value's extra bits are
// read together, state bits above the extra bits.
struct ValueEntry {
    std::uint8_t totalBits;
    std::uint8_t valueBits;
    std::int16_t delta;
    std::int32_t base;
};

// Walks the nStates decoder states in order, calling fill(state, symbol, k, delta) for each: a
// symbol of frequency f owns f consecutive states, and the next state is delta + (k bits read).
// Every state must belong to exactly one symbol, so the frequencies must add up to nStates.
template <typename Fill>
bool forEachState(int nStates, const std::uint16_t* freq, int nSymbols, Fill fill)
{
    int total = 0;
    for (int s = 0; s < nSymbols; ++s) {
        const int f = freq[s];
        if (f == 0)
            continue;
        if (total + f > nStates)
            return false;
        const int k = stateShift(f, nStates);
        const int j0 = ((2 * nStates) >> k) - f;
        for (int j = 0; j < f; ++j) {
            if (j < j0)
                fill(total + j, s, k, ((f + j) << k) - nStates);
            else
                fill(total + j, s, k - 1, (j - j0) << (k - 1));
        }
        total += f;
    }
    return total == nStates;
}

bool buildSymbolTable(int nStates, const std::uint16_t* freq, int nSymbols, SymbolEntry* table)
{
    return forEachState(nStates, freq, nSymbols, [table](int state, int symbol, int k, int delta) {
        SymbolEntry& e = table[state];
        e.symbol = static_cast<std::uint8_t>(symbol);
        e.k = static_cast<std::int8_t>(k);
        e.delta = static_cast<std::int16_t>(delta);
    });
}

bool buildValueTable(int nStates, const std::uint16_t* freq, int nSymbols, const std::uint8_t* extraBits,
                     const std::int32_t* base, ValueEntry* table)
{
    return forEachState(nStates, freq, nSymbols, [=](int state, int symbol, int k, int delta) {
        ValueEntry& e = table[state];
        e.valueBits = extraBits[symbol];
        e.base = base[symbol];
        e.totalBits = static_cast<std::uint8_t>(k + extraBits[symbol]);
        e.delta = static_cast<std::int16_t>(delta);
    });
}

// Reads a bit stream backwards from its end: the encoder wrote it front to back, so the first
// symbols to decode sit at the end. Refills keep at least 56 bits in the accumulator. Where a
// refill would reach before the stream's first byte it shifts in zeros and remembers how many;
// a well-formed stream never consumes those, which finish() checks.
class BackwardBits {
public:
    bool init(const std::uint8_t* begin, const std::uint8_t* end, int finalBits)
    {
        if (finalBits < -7 || finalBits > 0)
            return false;
        m_begin = begin;
        m_p = end;
        m_end = end;
        m_acc = 0;
        m_bits = 0;
        m_virtual = 0;
        const int bytes = finalBits == 0 ? 7 : 8;
        readBytes(bytes);
        m_bits = 8 * bytes + finalBits;
        // The unused top bits of the last byte must be zero.
        return (m_acc >> m_bits) == 0;
    }

    void refill()
    {
        const int bytes = (63 - m_bits) >> 3;
        if (bytes == 0)
            return;
        if (m_p - m_begin >= bytes && m_p - bytes + 8 <= m_end) {
            m_p -= bytes;
            const int n = 8 * bytes;
            const std::uint64_t incoming = load64(m_p) & ((std::uint64_t{1} << n) - 1);
            m_acc = (m_acc << n) | incoming;
            m_bits += n;
        } else {
            readBytes(bytes);
            m_bits += 8 * bytes;
        }
    }

    std::uint32_t pull(int n)
    {
        m_bits -= n;
        const std::uint64_t result = m_acc >> m_bits;
        m_acc &= (std::uint64_t{1} << m_bits) - 1;
        return static_cast<std::uint32_t>(result);
    }

    // True when no bit before the start of the stream was used.
    bool finish() const { return m_bits >= m_virtual; }

private:
    void readBytes(int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            std::uint64_t byte = 0;
            if (m_p > m_begin)
                byte = *--m_p;
            else
                m_virtual += 8;
            m_acc = (m_acc << 8) | byte;
        }
    }

    const std::uint8_t* m_begin = nullptr;
    const std::uint8_t* m_p = nullptr;
    const std::uint8_t* m_end = nullptr;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
    long m_virtual = 0;
};

struct BlockHeader {
    std::uint32_t rawBytes = 0;
    std::uint32_t literals = 0;
    std::uint32_t matches = 0;
    std::uint32_t literalPayloadBytes = 0;
    std::uint32_t lmdPayloadBytes = 0;
    int literalBits = 0;
    std::array<std::uint16_t, 4> literalState{};
    int lmdBits = 0;
    std::uint16_t lState = 0;
    std::uint16_t mState = 0;
    std::uint16_t dState = 0;
    std::array<std::uint16_t, kLSymbols> lFreq{};
    std::array<std::uint16_t, kMSymbols> mFreq{};
    std::array<std::uint16_t, kDSymbols> dFreq{};
    std::array<std::uint16_t, kLiteralSymbols> literalFreq{};
};

std::uint16_t load16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

bool parseV1Header(const std::uint8_t* p, BlockHeader& h)
{
    h.rawBytes = load32(p + 4);
    h.literals = load32(p + 12);
    h.matches = load32(p + 16);
    h.literalPayloadBytes = load32(p + 20);
    h.lmdPayloadBytes = load32(p + 24);
    h.literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (int i = 0; i < 4; ++i)
        h.literalState[i] = load16(p + 32 + 2 * i);
    h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = load16(p + 44);
    h.mState = load16(p + 46);
    h.dState = load16(p + 48);
    const std::uint8_t* f = p + 50;
    for (auto* table : {h.lFreq.data(), h.mFreq.data()}) {
        for (int i = 0; i < kLSymbols; ++i, f += 2)
            table[i] = load16(f);
    }
    for (auto& v : h.dFreq) {
        v = load16(f);
        f += 2;
    }
    for (auto& v : h.literalFreq) {
        v = load16(f);
        f += 2;
    }
    return true;
}

// Frequencies in a packed header use a fixed prefix code read from the least significant bit:
// 2, 3 or 5 bits for 0 to 7, 8 bits for 8 to 23 and 14 bits for 24 to 1047.
std::uint16_t decodeFrequency(std::uint32_t bits, int& nbits)
{
    static constexpr std::int8_t kBits[32] = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14,
                                              2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    static constexpr std::int8_t kValue[32] = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1,
                                               0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};
    const std::uint32_t b = bits & 31;
    nbits = kBits[b];
    if (nbits == 8)
        return static_cast<std::uint16_t>(8 + ((bits >> 4) & 0xf));
    if (nbits == 14)
        return static_cast<std::uint16_t>(24 + ((bits >> 4) & 0x3ff));
    return static_cast<std::uint16_t>(kValue[b]);
}

bool parseV2Header(const std::uint8_t* p, std::size_t available, BlockHeader& h, std::size_t& headerSize)
{
    const std::uint64_t f0 = load64(p + 8);
    const std::uint64_t f1 = load64(p + 16);
    const std::uint64_t f2 = load64(p + 24);
    auto field = [](std::uint64_t v, int offset, int bits) {
        return static_cast<std::uint32_t>((v >> offset) & ((std::uint64_t{1} << bits) - 1));
    };
    h.rawBytes = load32(p + 4);
    h.literals = field(f0, 0, 20);
    h.literalPayloadBytes = field(f0, 20, 20);
    h.matches = field(f0, 40, 20);
    h.literalBits = static_cast<int>(field(f0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i)
        h.literalState[i] = static_cast<std::uint16_t>(field(f1, 10 * i, 10));
    h.lmdPayloadBytes = field(f1, 40, 20);
    h.lmdBits = static_cast<int>(field(f1, 60, 3)) - 7;
    headerSize = field(f2, 0, 32);
    h.lState = static_cast<std::uint16_t>(field(f2, 32, 10));
    h.mState = static_cast<std::uint16_t>(field(f2, 42, 10));
    h.dState = static_cast<std::uint16_t>(field(f2, 52, 10));
    if (headerSize < kV2FixedHeaderSize || headerSize > available)
        return false;

    std::uint16_t* tables[4] = {h.lFreq.data(), h.mFreq.data(), h.dFreq.data(), h.literalFreq.data()};
    const int sizes[4] = {kLSymbols, kMSymbols, kDSymbols, kLiteralSymbols};
    const std::uint8_t* src = p + kV2FixedHeaderSize;
    const std::uint8_t* srcEnd = p + headerSize;
    std::uint32_t acc = 0;
    int accBits = 0;
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < sizes[t]; ++i) {
            while (src < srcEnd && accBits + 8 <= 32) {
                acc |= static_cast<std::uint32_t>(*src++) << accBits;
                accBits += 8;
            }
            int nbits = 0;
            const std::uint16_t value = decodeFrequency(acc, nbits);
            if (nbits > accBits)
                return false;
            tables[t][i] = value;
            acc >>= nbits;
            accBits -= nbits;
        }
    }
    // The tables end in the header's last byte.
    return accBits < 8 && src == srcEnd;
}

class Decoder {
public:
    Decoder(std::span<const std::uint8_t> in, std::size_t limit) : m_in(in), m_limit(limit) {}

    std::optional<std::vector<std::uint8_t>> run()
    {
        m_out.reserve(std::min(plausibleSize(), m_limit) + kDecodeSlack);
        std::size_t pos = 0;
        for (;;) {
            const std::size_t left = m_in.size() - pos;
            if (left < 4)
                return std::nullopt;
            const std::uint8_t* p = m_in.data() + pos;
            switch (load32(p)) {
            case kMagicEnd:
                m_out.resize(m_size);
                return std::move(m_out);
            case kMagicRaw: {
                if (left < 8)
                    return std::nullopt;
                const std::uint32_t n = load32(p + 4);
                if (n > left - 8)
                    return std::nullopt;
                std::uint8_t* dst = grow(n);
                if (!dst)
                    return std::nullopt;
                if (n)
                    std::memcpy(dst, p + 8, n);
                m_size += n;
                pos += 8 + std::size_t{n};
                break;
            }
            case kMagicLzvn: {
                if (left < 12)
                    return std::nullopt;
                const std::uint32_t raw = load32(p + 4);
                const std::uint32_t payload = load32(p + 8);
                // An LZVN opcode of two bytes produces at most 271 bytes.
                if (payload > left - 12 || std::uint64_t{raw} > std::uint64_t{payload} * 136)
                    return std::nullopt;
                std::uint8_t* dst = grow(raw);
                if (!dst || !decodeLzvn({p + 12, payload}, dst - m_size, m_size, raw))
                    return std::nullopt;
                m_size += raw;
                pos += 12 + std::size_t{payload};
                break;
            }
            case kMagicV1: {
                if (left < kV1HeaderSize)
                    return std::nullopt;
                BlockHeader h;
                parseV1Header(p, h);
                const std::uint64_t size = kV1HeaderSize + std::uint64_t{h.literalPayloadBytes} + h.lmdPayloadBytes;
                if (size > left || !decodeLzfseBlock(h, p, kV1HeaderSize))
                    return std::nullopt;
                pos += size;
                break;
            }
            case kMagicV2: {
                if (left < kV2FixedHeaderSize)
                    return std::nullopt;
                BlockHeader h;
                std::size_t headerSize = 0;
                if (!parseV2Header(p, left, h, headerSize))
                    return std::nullopt;
                const std::uint64_t size = headerSize + std::uint64_t{h.literalPayloadBytes} + h.lmdPayloadBytes;
                if (size > left || !decodeLzfseBlock(h, p, headerSize))
                    return std::nullopt;
                pos += size;
                break;
            }
            default:
                return std::nullopt;
            }
        }
    }

private:
    // The output size the block headers declare, counting only claims a block of its payload
    // size could honestly make, so that the output is allocated once. Stops at the first block
    // that does not fit; decoding proper checks everything again.
    std::size_t plausibleSize() const
    {
        std::uint64_t total = 0;
        std::size_t pos = 0;
        while (total <= m_limit && m_in.size() - pos >= 32) {
            const std::uint8_t* p = m_in.data() + pos;
            const std::size_t left = m_in.size() - pos;
            const std::uint32_t raw = load32(p + 4);
            std::uint64_t size = 0;
            std::uint64_t bound = 0;
            switch (load32(p)) {
            case kMagicRaw:
                size = 8 + std::uint64_t{raw};
                bound = raw;
                break;
            case kMagicLzvn:
                size = 12 + std::uint64_t{load32(p + 8)};
                bound = std::uint64_t{load32(p + 8)} * 136;
                break;
            case kMagicV2: {
                const std::uint64_t f0 = load64(p + 8), f1 = load64(p + 16), f2 = load64(p + 24);
                const std::uint64_t lmdBytes = (f1 >> 40) & 0xfffff;
                const std::uint64_t headerBytes = f2 & 0xffffffff;
                if (headerBytes < kV2FixedHeaderSize)  // cannot be a block; nor may the walk stall on it
                    return static_cast<std::size_t>(std::min<std::uint64_t>(total, m_limit));
                size = headerBytes + ((f0 >> 20) & 0xfffff) + lmdBytes;
                bound = (f0 & 0xfffff) + 15 * ((f0 >> 40) & 0xfffff) + 1720 * lmdBytes;
                break;
            }
            default:  // the end, or a block kind rare enough to grow the output for
                return static_cast<std::size_t>(std::min<std::uint64_t>(total, m_limit));
            }
            if (size > left || raw > bound)
                break;
            total += raw;
            pos += static_cast<std::size_t>(size);
        }
        return static_cast<std::size_t>(std::min<std::uint64_t>(total, m_limit));
    }

    // Room for n more bytes plus slack for the word-wide copies, or null when n more bytes would
    // take the output past its limit. Every block declares its size before its data, so output
    // beyond the limit is refused before any of it is allocated or written.
    std::uint8_t* grow(std::size_t n)
    {
        if (n > m_limit - m_size)
            return nullptr;
        const std::size_t need = m_size + n + kDecodeSlack;
        if (m_out.capacity() < need) {
            // Grow geometrically, but never past what the limit lets the output reach.
            const std::size_t roomy = std::min(m_out.capacity() + m_out.capacity() / 2, m_limit + kDecodeSlack);
            m_out.reserve(std::max(need, roomy));
        }
        if (m_out.size() < need)
            m_out.resize(need);
        return m_out.data() + m_size;
    }

    bool decodeLzfseBlock(const BlockHeader& h, const std::uint8_t* block, std::size_t headerSize)
    {
        if (h.literalState[0] >= kLiteralStates || h.literalState[1] >= kLiteralStates ||
            h.literalState[2] >= kLiteralStates || h.literalState[3] >= kLiteralStates ||
            h.lState >= kLStates || h.mState >= kMStates || h.dState >= kDStates)
            return false;
        if (h.literals > (1u << 20) || h.matches > (1u << 20))
            return false;
        // Each triple yields at most 15 match bytes for free; longer matches cost extra bits,
        // at most 215 bytes per bit. This bounds what a block can honestly claim to produce.
        const std::uint64_t bound = std::uint64_t{h.literals} + 15ull * h.matches + 1720ull * h.lmdPayloadBytes;
        if (h.rawBytes > bound)
            return false;

        std::uint8_t* const dst = grow(h.rawBytes);
        if (!dst)
            return false;

        const std::uint32_t nLiterals = (h.literals + 3) & ~3u;
        std::vector<std::uint8_t> literals(nLiterals + 64);
        if (nLiterals) {
            std::array<SymbolEntry, kLiteralStates> table;
            if (!buildSymbolTable(kLiteralStates, h.literalFreq.data(), kLiteralSymbols, table.data()))
                return false;
            const std::uint8_t* payload = block + headerSize;
            BackwardBits in;
            if (!in.init(payload, payload + h.literalPayloadBytes, h.literalBits))
                return false;
            std::uint32_t s0 = h.literalState[0], s1 = h.literalState[1], s2 = h.literalState[2],
                          s3 = h.literalState[3];
            auto step = [&](std::uint32_t& s) {
                const SymbolEntry e = table[s];
                s = static_cast<std::uint32_t>(e.delta + static_cast<std::int32_t>(in.pull(e.k)));
                return e.symbol;
            };
            std::uint8_t* lit = literals.data();
            for (std::uint32_t i = 0; i < nLiterals; i += 4) {
                in.refill();
                lit[i + 0] = step(s0);
                lit[i + 1] = step(s1);
                lit[i + 2] = step(s2);
                lit[i + 3] = step(s3);
            }
            if (!in.finish())
                return false;
        }

        std::uint8_t* const base = dst - m_size;
        const std::size_t end = m_size + h.rawBytes;
        std::size_t out = m_size;
        if (h.matches) {
            std::array<ValueEntry, kLStates> lTable;
            std::array<ValueEntry, kMStates> mTable;
            std::array<ValueEntry, kDStates> dTable;
            if (!buildValueTable(kLStates, h.lFreq.data(), kLSymbols, kLExtraBits.data(), kLBase.data(), lTable.data()) ||
                !buildValueTable(kMStates, h.mFreq.data(), kMSymbols, kMExtraBits.data(), kMBase.data(), mTable.data()) ||
                !buildValueTable(kDStates, h.dFreq.data(), kDSymbols, kDExtraBits.data(), kDBase.data(), dTable.data()))
                return false;
            const std::uint8_t* payload = block + headerSize + h.literalPayloadBytes;
            BackwardBits in;
            if (!in.init(payload, payload + h.lmdPayloadBytes, h.lmdBits))
                return false;
            std::uint32_t ls = h.lState, ms = h.mState, ds = h.dState;
            auto value = [&](std::uint32_t& s, const ValueEntry* table) {
                const ValueEntry e = table[s];
                const std::uint32_t bits = in.pull(e.totalBits);
                s = static_cast<std::uint32_t>(e.delta + static_cast<std::int32_t>(bits >> e.valueBits));
                return static_cast<std::size_t>(e.base) + (bits & ((1u << e.valueBits) - 1));
            };
            const std::uint8_t* lit = literals.data();
            const std::uint8_t* const litEnd = literals.data() + nLiterals;
            std::size_t distance = 0;
            for (std::uint32_t i = 0; i < h.matches; ++i) {
                in.refill();
                const std::size_t l = value(ls, lTable.data());
                const std::size_t m = value(ms, mTable.data());
                const std::size_t d = value(ds, dTable.data());
                if (d)
                    distance = d;  // 0 repeats the previous distance
                if (std::size_t(litEnd - lit) < l || end - out < l + m)
                    return false;
                std::uint8_t* dst = base + out;
                if (l <= 16) {  // literal buffer and output both have slack
                    std::memcpy(dst, lit, 16);
                } else {
                    std::memcpy(dst, lit, l);
                }
                lit += l;
                out += l;
                if (distance > out || (m && distance == 0))
                    return false;
                if (m) {
                    copyMatch(base + out, distance, m);
                    out += m;
                }
            }
            if (!in.finish())
                return false;
        }
        if (out != end)
            return false;
        m_size = out;
        return true;
    }

    std::span<const std::uint8_t> m_in;
    std::size_t m_limit;
    std::vector<std::uint8_t> m_out;
    std::size_t m_size = 0;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t outputLimit)
{
    return Decoder(stream, outputLimit).run();
}

}  // namespace korvana::lzfse
