// SPDX-License-Identifier: GPL-3.0-or-later
//
// The match finder the LZFSE encoder uses for both of its block kinds (internal header).
#pragma once

#include "reel/lzfse_format.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace korvana::lzfse::detail {

constexpr std::size_t kMinMatch = 4;

struct Triple {
    std::uint32_t literals;  // L: literal bytes before the match
    std::uint32_t length;    // M
    std::uint32_t distance;  // D
};

// Hash chains over recent positions: a head per hash value and, per position, a link to the
// previous position with the same hash. The search looks at the newest few candidates. Lazy
// parsing (a match is put off by one byte while that gives a longer one) with a quick skip over
// incompressible stretches.
//
// Inserting a position (which happens for nearly every byte of well-compressing data) is two
// stores: the links fill a sequential array and the heads stay in a table small enough for the
// first-level cache.
//
// The tables live in a MatchTables the caller keeps, so that a thread encoding one input after
// another reuses them instead of allocating (and faulting in) fresh memory every time.
struct MatchTables {
    std::vector<std::uint32_t> head;
    std::vector<std::uint16_t> link;
};

class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> in, std::size_t maxDistance, int hashBits, std::size_t maxLength,
                MatchTables& tables)
        : m_in(in), m_maxDistance(maxDistance), m_maxLength(maxLength), m_hashBits(hashBits)
    {
        tables.head.assign(std::size_t{1} << hashBits, kEmpty);
        m_head = tables.head.data();
        // Each link is the distance back to the previous position with the same hash, in a ring
        // of the last kRing positions. A link is written when its position is inserted, before
        // anything reads it, so what a previous input left there does no harm.
        m_ringSize = std::min(kRing, std::bit_ceil(std::max<std::size_t>(in.size(), 64)));
        if (tables.link.size() < m_ringSize)
            tables.link.resize(m_ringSize);
        m_link = tables.link.data();
    }

    // Length of the common prefix of a and b, at most limit bytes; the first four are known equal.
    static std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit)
    {
        std::size_t len = 4;
        while (len + 8 <= limit) {
            const std::uint64_t x = load64(a + len) ^ load64(b + len);
            if (x)
                return len + (std::countr_zero(x) >> 3);
            len += 8;
        }
        while (len < limit && a[len] == b[len])
            ++len;
        return len;
    }

    template <typename Emit>
    void run(Emit&& emit)
    {
        bool emitted = false;
        const std::uint8_t* data = m_in.data();
        const std::size_t n = m_in.size();
        std::size_t literalStart = 0;
        std::size_t pos = 0;
        std::size_t misses = 0;
        if (n >= kMinMatch + 4) {
            const std::size_t last = n - kMinMatch - 4;  // keep 4-byte loads in range
            while (pos <= last) {
                Match best = findAndInsert(pos);
                if (best.length < kMinMatch) {
                    ++misses;
                    pos += 1 + (misses >> 6);
                    continue;
                }
                // Lazy evaluation: a longer match starting one byte later is worth a literal.
                std::size_t indexed = pos;
                while (best.length < kGoodLength && pos + 1 <= last) {
                    const Match next = findAndInsert(pos + 1);
                    indexed = pos + 1;
                    if (next.length <= best.length)
                        break;
                    ++pos;
                    best = next;
                }
                // Extend backwards over literals that also match.
                while (pos > literalStart && pos > best.distance && data[pos - 1] == data[pos - 1 - best.distance] &&
                       best.length < m_maxLength) {
                    --pos;
                    ++best.length;
                }
                emit(Triple{static_cast<std::uint32_t>(pos - literalStart), static_cast<std::uint32_t>(best.length),
                            static_cast<std::uint32_t>(best.distance)});
                emitted = true;
                const std::size_t matchEnd = pos + best.length;
                // Index positions inside the match so later data can refer to them.
                for (std::size_t p = indexed + 1; p < matchEnd && p <= last; p += (best.length > 64 ? 8 : 1))
                    insert(p, load32(data + p));
                pos = matchEnd;
                literalStart = pos;
                misses = 0;
            }
        }
        if (literalStart < n || !emitted)
            emit(Triple{static_cast<std::uint32_t>(n - literalStart), 0, 0});
    }

private:
    // Candidates looked at per search: the newest positions with the same hash.
    static constexpr int kDepth = 8;
    // Positions whose links are kept: a link spans less than this.
    static constexpr std::size_t kRing = std::size_t{1} << 16;
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    struct Match {
        std::size_t length = 0;
        std::size_t distance = 0;
    };

    // The longest match among the newest candidates; pos then joins its chain.
    Match findAndInsert(std::size_t pos)
    {
        const std::uint8_t* data = m_in.data();
        const std::size_t limit = std::min(m_in.size() - pos, m_maxLength);
        const std::uint32_t word = load32(data + pos);
        std::uint32_t& head = m_head[hash(word)];
        Match best;
        std::uint32_t cand = head;
        for (int depth = 0; cand != kEmpty; ++depth) {
            const std::size_t distance = pos - cand;
            if (distance > m_maxDistance)
                break;
            // A candidate can only win if it also matches at the current best length.
            if (load32(data + cand) != word ||
                (best.length && (best.length >= limit || data[cand + best.length] != data[pos + best.length]))) {
                cand = next(pos, cand, depth);
                continue;
            }
            const std::size_t len = matchLength(data + pos, data + cand, limit);
            if (len > best.length) {
                best.length = len;
                best.distance = distance;
            }
            cand = next(pos, cand, depth);
        }
        link(pos, head);
        return best;
    }

    void insert(std::size_t pos, std::uint32_t word)
    {
        link(pos, m_head[hash(word)]);
    }

    // pos becomes the head of its chain, linked to the old head.
    void link(std::size_t pos, std::uint32_t& head)
    {
        const std::size_t back = pos - head;  // huge when the chain was empty
        m_link[pos & (m_ringSize - 1)] = back < kRing ? static_cast<std::uint16_t>(back) : 0;
        head = static_cast<std::uint32_t>(pos);
    }

    // The candidate after cand on the chain, or kEmpty when the search ends: at its depth, at
    // the chain's end, or where cand's link has been overwritten by a newer position.
    std::uint32_t next(std::size_t pos, std::uint32_t cand, int depth) const
    {
        if (depth + 1 >= kDepth || pos - cand >= m_ringSize)
            return kEmpty;
        const std::uint16_t back = m_link[cand & (m_ringSize - 1)];
        return back ? cand - back : kEmpty;
    }

    // A match this long is taken at once, without looking for a longer one a byte later.
    static constexpr std::size_t kGoodLength = 40;
    std::uint32_t hash(std::uint32_t word) const { return (word * 2654435761u) >> (32 - m_hashBits); }

    std::span<const std::uint8_t> m_in;
    std::size_t m_maxDistance;
    std::size_t m_maxLength;
    int m_hashBits;
    std::uint32_t* m_head;
    std::uint16_t* m_link;
    std::size_t m_ringSize;
};

}  // namespace korvana::lzfse::detail
