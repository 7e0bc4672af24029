// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/lzfse.h"
#include "reel/lzfse_format.h"
#include "reel/lzfse_lzvn.h"
#include "reel/lzfse_match_finder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace korvana::lzfse {

using namespace detail;

namespace {

// Inputs below this size are too small for entropy-coded blocks to pay off: they are stored
// or LZVN-coded. A block of LZ triples holds at most this many matches and literals, which
// keeps every packed header field within its width.
constexpr std::size_t kSmallInput = 4096;
constexpr std::size_t kTinyInput = 8;
constexpr std::uint32_t kMatchesPerBlock = 10000;
constexpr std::uint32_t kLiteralsPerBlock = 4 * kMatchesPerBlock;

// ---------------------------------------------------------------------------------------------
// Finite-state entropy coding.

// Scales counts to frequencies that add up to nStates, every present symbol keeping at least 1.
void normalize(const std::uint32_t* counts, int nSymbols, int nStates, std::uint16_t* freq)
{
    std::uint64_t total = 0;
    for (int i = 0; i < nSymbols; ++i)
        total += counts[i];
    std::fill(freq, freq + nSymbols, 0);
    if (total == 0)
        return;
    int sum = 0;
    int largest = 0;
    for (int i = 0; i < nSymbols; ++i) {
        if (!counts[i])
            continue;
        const int f = std::max(1, static_cast<int>((std::uint64_t{counts[i]} * nStates + total / 2) / total));
        freq[i] = static_cast<std::uint16_t>(f);
        sum += f;
        if (counts[i] > counts[largest])
            largest = i;
    }
    if (sum < nStates) {
        freq[largest] = static_cast<std::uint16_t>(freq[largest] + (nStates - sum));
        return;
    }
    while (sum > nStates) {
        int top = 0;
        for (int i = 1; i < nSymbols; ++i)
            if (freq[i] > freq[top])
                top = i;
        // Take from the most frequent symbol, but never more than it can spare.
        const int spare = freq[top] - 1;
        const int take = std::min(spare, std::max(1, (sum - nStates) / 2));
        freq[top] = static_cast<std::uint16_t>(freq[top] - take);
        sum -= take;
    }
}

struct EncoderEntry {
    std::int16_t s0 = 0;
    std::int16_t k = 0;
    std::int16_t delta0 = 0;
    std::int16_t delta1 = 0;
};

void buildEncoderTable(int nStates, const std::uint16_t* freq, int nSymbols, EncoderEntry* table)
{
    int offset = 0;
    for (int s = 0; s < nSymbols; ++s) {
        const int f = freq[s];
        if (f == 0)
            continue;
        const int k = stateShift(f, nStates);
        table[s].s0 = static_cast<std::int16_t>((f << k) - nStates);
        table[s].k = static_cast<std::int16_t>(k);
        table[s].delta0 = static_cast<std::int16_t>(offset - f + (nStates >> k));
        table[s].delta1 = k > 0 ? static_cast<std::int16_t>(offset - f + (nStates >> (k - 1))) : 0;
        offset += f;
    }
}

// Bits are written front to back, least significant first; the decoder reads them from the end.
// The writer fills room made ahead in the output (begin() states how much may be written), so
// each flush is one 8-byte store.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void begin(std::size_t maxBytes)
    {
        m_pos = m_out.size();
        m_out.resize(m_pos + maxBytes + 8);
    }

    void push(int n, std::uint64_t bits)
    {
        m_acc |= bits << m_bits;
        m_bits += n;
    }

    void flush()
    {
        const int bytes = m_bits >> 3;
        store64(m_out.data() + m_pos, m_acc);
        m_pos += static_cast<std::size_t>(bytes);
        m_acc = bytes == 8 ? 0 : m_acc >> (8 * bytes);
        m_bits -= 8 * bytes;
    }

    // Pads to whole bytes and trims the output; returns the final bit count (-7 to 0) the
    // decoder starts from.
    int finish()
    {
        const int bytes = (m_bits + 7) >> 3;
        store64(m_out.data() + m_pos, m_acc);
        m_out.resize(m_pos + static_cast<std::size_t>(bytes));
        const int final = m_bits - 8 * bytes;
        m_acc = 0;
        m_bits = 0;
        return final;
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::size_t m_pos = 0;
    std::uint64_t m_acc = 0;
    int m_bits = 0;
};

// Encodes one symbol; the state walks backwards through the decoder's table.
inline void encodeSymbol(std::uint32_t& state, const EncoderEntry& e, BitWriter& w, int extraBits = 0,
                         std::uint32_t extra = 0)
{
    const bool hi = static_cast<std::int32_t>(state) >= e.s0;
    const int n = hi ? e.k : e.k - 1;
    const std::uint32_t bits = state & ((1u << n) - 1);
    w.push(extraBits + n, (std::uint64_t{bits} << extraBits) | extra);
    state = static_cast<std::uint32_t>((hi ? e.delta0 : e.delta1) + static_cast<std::int32_t>(state >> n));
}

// Symbols of L, M and D values: the first 16 L and M values are their own symbols, then four
// ranges follow; D symbols come in groups of four whose bases grow by powers of two.
int lSymbol(std::uint32_t v) { return v < 16 ? int(v) : 16 + (v >= 20) + (v >= 28) + (v >= 60); }
int mSymbol(std::uint32_t v) { return v < 16 ? int(v) : 16 + (v >= 24) + (v >= 56) + (v >= 312); }
int dSymbol(std::uint32_t v)
{
    const int group = std::bit_width(v / 4 + 1) - 1;  // base of group g is 4 * (2^g - 1)
    return 4 * group + int((v - 4 * ((1u << group) - 1)) >> group);
}

void encodeFrequency(std::uint32_t v, std::uint32_t& code, int& bits)
{
    static constexpr std::uint8_t kCode[8] = {0b00, 0b10, 0b001, 0b101, 0b00011, 0b01011, 0b10011, 0b11011};
    static constexpr std::uint8_t kBits[8] = {2, 2, 3, 3, 5, 5, 5, 5};
    if (v < 8) {
        code = kCode[v];
        bits = kBits[v];
    } else if (v < 24) {
        code = 0b0111 | (v - 8) << 4;
        bits = 8;
    } else {
        code = 0b1111 | (v - 24) << 4;
        bits = 14;
    }
}

// A block's literals and triples as they are gathered, with the symbol counts kept up to date.
// The buffers are reused from one input to the next on the same thread.
struct Block {
    struct Entry {
        std::uint16_t literals;  // L
        std::uint16_t length;    // M
        std::uint32_t distance;  // D as sent: 0 repeats the previous one
    };
    // Room for a block's literals, their padding and a 16-byte copy past the last one.
    std::vector<std::uint8_t> literalBuffer = std::vector<std::uint8_t>(kLiteralsPerBlock + 32);
    std::size_t literalCount = 0;
    std::vector<Entry> entries;
    std::uint32_t rawBytes = 0;
    std::uint32_t previousDistance = 0;
    std::array<std::uint32_t, kLSymbols> lCount{};
    std::array<std::uint32_t, kMSymbols> mCount{};
    std::array<std::uint32_t, kDSymbols> dCount{};

    void clear()
    {
        literalCount = 0;
        entries.clear();
        rawBytes = 0;
        previousDistance = 0;
        lCount.fill(0);
        mCount.fill(0);
        dCount.fill(0);
    }

    void add(std::uint32_t l, std::uint32_t m, std::uint32_t d)
    {
        if (m == 0) {
            // Literals only: the distance is not used, but decoders still check it against the
            // output, so send an explicit 1 until the block has a distance to repeat.
            d = previousDistance == 0 ? 1 : 0;
            if (d)
                previousDistance = d;
        } else if (d == previousDistance) {
            d = 0;
        } else {
            previousDistance = d;
        }
        entries.push_back(Entry{static_cast<std::uint16_t>(l), static_cast<std::uint16_t>(m), d});
        ++lCount[lSymbol(l)];
        ++mCount[mSymbol(m)];
        ++dCount[dSymbol(d)];
        rawBytes += l + m;
    }
};

void writeBlock(Block& block, std::vector<std::uint8_t>& out)
{
    // Literals go four at a time: pad with copies of the last one.
    std::uint8_t* const buffer = block.literalBuffer.data();
    std::size_t count = block.literalCount;
    for (; count % 4; ++count)
        buffer[count] = count ? buffer[count - 1] : 0;
    const std::span<const std::uint8_t> literals(buffer, count);
    const std::size_t nMatches = block.entries.size();

    // Four partial histograms, so that runs of one byte do not wait on their own increments.
    std::array<std::array<std::uint32_t, kLiteralSymbols>, 4> partial{};
    for (std::size_t i = 0; i < count; i += 4) {
        ++partial[0][literals[i]];
        ++partial[1][literals[i + 1]];
        ++partial[2][literals[i + 2]];
        ++partial[3][literals[i + 3]];
    }
    std::array<std::uint32_t, kLiteralSymbols> literalCount;
    for (int c = 0; c < kLiteralSymbols; ++c)
        literalCount[c] = partial[0][c] + partial[1][c] + partial[2][c] + partial[3][c];

    std::array<std::uint16_t, kLSymbols> lFreq;
    std::array<std::uint16_t, kMSymbols> mFreq;
    std::array<std::uint16_t, kDSymbols> dFreq;
    std::array<std::uint16_t, kLiteralSymbols> literalFreq;
    normalize(block.lCount.data(), kLSymbols, kLStates, lFreq.data());
    normalize(block.mCount.data(), kMSymbols, kMStates, mFreq.data());
    normalize(block.dCount.data(), kDSymbols, kDStates, dFreq.data());
    normalize(literalCount.data(), kLiteralSymbols, kLiteralStates, literalFreq.data());

    // Header: fixed fields are filled in once the payload sizes and final states are known.
    const std::size_t headerStart = out.size();
    out.resize(headerStart + kV2FixedHeaderSize);
    {
        std::uint64_t acc = 0;
        int bits = 0;
        auto put = [&](const std::uint16_t* f, int n) {
            for (int i = 0; i < n; ++i) {
                std::uint32_t code;
                int len;
                encodeFrequency(f[i], code, len);
                acc |= std::uint64_t{code} << bits;
                bits += len;
                while (bits >= 8) {
                    out.push_back(static_cast<std::uint8_t>(acc));
                    acc >>= 8;
                    bits -= 8;
                }
            }
        };
        put(lFreq.data(), kLSymbols);
        put(mFreq.data(), kMSymbols);
        put(dFreq.data(), kDSymbols);
        put(literalFreq.data(), kLiteralSymbols);
        if (bits)
            out.push_back(static_cast<std::uint8_t>(acc));
    }
    const std::size_t headerSize = out.size() - headerStart;

    // Literals, four interleaved states, last literal first.
    std::array<EncoderEntry, kLiteralSymbols> literalTable;
    buildEncoderTable(kLiteralStates, literalFreq.data(), kLiteralSymbols, literalTable.data());
    std::uint32_t ls[4] = {0, 0, 0, 0};
    BitWriter w(out);
    w.begin(literals.size() * 10 / 8 + 8);  // at most 10 bits a literal
    for (std::size_t i = literals.size(); i > 0;) {
        i -= 4;
        encodeSymbol(ls[3], literalTable[literals[i + 3]], w);
        encodeSymbol(ls[2], literalTable[literals[i + 2]], w);
        encodeSymbol(ls[1], literalTable[literals[i + 1]], w);
        encodeSymbol(ls[0], literalTable[literals[i + 0]], w);
        w.flush();
    }
    const int literalBits = w.finish();
    const std::size_t literalPayload = out.size() - headerStart - headerSize;

    // Triples, last first; within a triple D, then M, then L so that L is read first.
    std::array<EncoderEntry, kLSymbols> lTable;
    std::array<EncoderEntry, kMSymbols> mTable;
    std::array<EncoderEntry, kDSymbols> dTable;
    buildEncoderTable(kLStates, lFreq.data(), kLSymbols, lTable.data());
    buildEncoderTable(kMStates, mFreq.data(), kMSymbols, mTable.data());
    buildEncoderTable(kDStates, dFreq.data(), kDSymbols, dTable.data());
    std::uint32_t lState = 0, mState = 0, dState = 0;
    // Decoders refill their bit buffer eight bytes at a time and may not look before the start
    // of this stream, so it opens with eight bytes that are never read as bits.
    out.insert(out.end(), 8, 0);
    w.begin(nMatches * 7 + 8);  // at most 6 + 8, 6 + 11 and 8 + 15 bits a triple
    for (std::size_t i = nMatches; i > 0;) {
        --i;
        const Block::Entry& e = block.entries[i];
        const int d = dSymbol(e.distance), m = mSymbol(e.length), l = lSymbol(e.literals);
        encodeSymbol(dState, dTable[d], w, kDExtraBits[d], e.distance - kDBase[d]);
        encodeSymbol(mState, mTable[m], w, kMExtraBits[m], e.length - kMBase[m]);
        encodeSymbol(lState, lTable[l], w, kLExtraBits[l], e.literals - kLBase[l]);
        w.flush();
    }
    const int lmdBits = w.finish();
    const std::size_t lmdPayload = out.size() - headerStart - headerSize - literalPayload;

    std::uint8_t* h = out.data() + headerStart;
    const std::uint64_t f0 = std::uint64_t{literals.size()} | std::uint64_t{literalPayload} << 20 |
                             std::uint64_t{nMatches} << 40 | std::uint64_t(literalBits + 7) << 60;
    const std::uint64_t f1 = std::uint64_t{ls[0]} | std::uint64_t{ls[1]} << 10 | std::uint64_t{ls[2]} << 20 |
                             std::uint64_t{ls[3]} << 30 | std::uint64_t{lmdPayload} << 40 |
                             std::uint64_t(lmdBits + 7) << 60;
    const std::uint64_t f2 = std::uint64_t{headerSize} | std::uint64_t{lState} << 32 | std::uint64_t{mState} << 42 |
                             std::uint64_t{dState} << 52;
    store32(h, kMagicV2);
    store32(h + 4, block.rawBytes);
    store64(h + 8, f0);
    store64(h + 16, f1);
    store64(h + 24, f2);
}

std::vector<std::uint8_t> encodeBlocks(std::span<const std::uint8_t> in)
{
    std::vector<std::uint8_t> out;
    out.reserve(in.size() / 2 + 1024);
    thread_local Block block;
    thread_local MatchTables tables;
    block.clear();
    block.entries.reserve(kMatchesPerBlock);
    std::size_t pos = 0;
    auto flushBlock = [&] {
        if (block.entries.empty())
            return;
        writeBlock(block, out);
        block.clear();
    };
    auto add = [&](std::uint32_t l, std::uint32_t m, std::uint32_t d) {
        if (block.entries.size() + 1 > kMatchesPerBlock || block.literalCount + l > kLiteralsPerBlock - 4)
            flushBlock();
        std::uint8_t* dst = block.literalBuffer.data() + block.literalCount;
        if (l <= 16 && in.size() - pos >= 16)
            std::memcpy(dst, in.data() + pos, 16);  // one fixed-size copy for the usual short run
        else if (l)
            std::memcpy(dst, in.data() + pos, l);
        block.literalCount += l;
        block.add(l, m, d);
        pos += l + m;
    };
    // About two table slots per input byte, up to 16K buckets of eight.
    const int hashBits = std::clamp(static_cast<int>(std::bit_width(in.size())) - 3, 10, 13);
    MatchFinder finder(in, kMaxDValue, hashBits, std::size_t{1} << 30, tables);
    finder.run([&](const Triple& t) {
        std::uint32_t l = t.literals;
        while (l > kMaxLValue) {
            add(kMaxLValue, 0, 0);
            l -= kMaxLValue;
        }
        std::uint32_t m = t.length;
        std::uint32_t first = std::min(m, kMaxMValue);
        add(l, first, t.distance);
        m -= first;
        while (m) {
            first = std::min(m, kMaxMValue);
            add(0, first, t.distance);
            m -= first;
        }
    });
    flushBlock();
    return out;
}

void appendRaw(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> in)
{
    std::uint8_t h[8];
    store32(h, kMagicRaw);
    store32(h + 4, static_cast<std::uint32_t>(in.size()));
    out.insert(out.end(), h, h + 8);
    out.insert(out.end(), in.begin(), in.end());
}

}  // namespace

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input)
{
    std::vector<std::uint8_t> out;
    // Stored blocks carry a 32-bit size; larger inputs are split.
    constexpr std::size_t kRawChunk = std::size_t{1} << 30;
    if (input.size() < kTinyInput) {
        appendRaw(out, input);
    } else if (input.size() < kSmallInput) {
        const std::vector<std::uint8_t> payload = encodeLzvn(input);
        if (payload.size() < input.size()) {
            std::uint8_t h[12];
            store32(h, kMagicLzvn);
            store32(h + 4, static_cast<std::uint32_t>(input.size()));
            store32(h + 8, static_cast<std::uint32_t>(payload.size()));
            out.insert(out.end(), h, h + 12);
            out.insert(out.end(), payload.begin(), payload.end());
        } else {
            appendRaw(out, input);
        }
    } else {
        out = encodeBlocks(input);
        // Data that does not compress is cheaper to store.
        const std::size_t rawSize = input.size() + 8 * (input.size() / kRawChunk + 1);
        if (out.size() > rawSize) {
            out.clear();
            for (std::size_t p = 0; p < input.size(); p += kRawChunk)
                appendRaw(out, input.subspan(p, std::min(kRawChunk, input.size() - p)));
        }
    }
    std::uint8_t end[4];
    store32(end, kMagicEnd);
    out.insert(out.end(), end, end + 4);
    return out;
}

}  // namespace korvana::lzfse
