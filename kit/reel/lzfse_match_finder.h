// SPDX-License-Identifier: GPL-3.0-or-later
//
// The match finder the LZFSE encoder uses for both of its block kinds (internal header).
#pragma once

#include "reel/lzfse_format.h"

#include <algorithm>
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

// A hash table of recent positions with a few candidates per bucket. Lazy parsing (a match is
// put off by one byte while that gives a longer one) with a quick skip over incompressible
// stretches.
class MatchFinder {
public:
    MatchFinder(std::span<const std::uint8_t> in, std::size_t maxDistance, int hashBits, std::size_t maxLength)
        : m_in(in), m_maxDistance(maxDistance), m_maxLength(maxLength), m_hashBits(hashBits),
          m_table(std::size_t{1} << hashBits)
    {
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
    static constexpr int kWays = 8;
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    // Recent positions with the four bytes found there, newest first: candidates are sifted
    // without touching the input, and a bucket fills one cache line.
    struct alignas(64) Bucket {
        std::uint32_t position[kWays];
        std::uint32_t word[kWays];
        Bucket()
        {
            std::fill(std::begin(position), std::end(position), kEmpty);
            std::fill(std::begin(word), std::end(word), 0);
        }
    };

    struct Match {
        std::size_t length = 0;
        std::size_t distance = 0;
    };

    // The longest match among the bucket's candidates; pos then joins the bucket.
    Match findAndInsert(std::size_t pos)
    {
        const std::uint8_t* data = m_in.data();
        const std::size_t limit = std::min(m_in.size() - pos, m_maxLength);
        const std::uint32_t word = load32(data + pos);
        Bucket& bucket = m_table[hash(word)];
        Match best;
        for (int w = 0; w < kWays; ++w) {
            const std::uint32_t cand = bucket.position[w];
            if (cand == kEmpty)
                break;
            const std::size_t distance = pos - cand;
            if (bucket.word[w] != word || distance > m_maxDistance)
                continue;
            // A candidate can only win if it also matches at the current best length.
            if (best.length && (best.length >= limit || data[cand + best.length] != data[pos + best.length]))
                continue;
            const std::size_t len = matchLength(data + pos, data + cand, limit);
            if (len > best.length) {
                best.length = len;
                best.distance = distance;
            }
        }
        push(bucket, pos, word);
        return best;
    }

    void insert(std::size_t pos, std::uint32_t word)
    {
        push(m_table[hash(word)], pos, word);
    }

    // Newest first: the oldest candidate drops out.
    // (Fixed-size copies through a local, which compilers keep in registers; a shifting loop
    // tends to become a call to memmove.)
    static void push(Bucket& bucket, std::size_t pos, std::uint32_t word)
    {
        std::uint32_t old[kWays];
        std::memcpy(old, bucket.position, sizeof old);
        std::memcpy(bucket.position + 1, old, sizeof old - sizeof old[0]);
        bucket.position[0] = static_cast<std::uint32_t>(pos);
        std::memcpy(old, bucket.word, sizeof old);
        std::memcpy(bucket.word + 1, old, sizeof old - sizeof old[0]);
        bucket.word[0] = word;
    }

    // A match this long is taken at once, without looking for a longer one a byte later.
    static constexpr std::size_t kGoodLength = 40;
    std::uint32_t hash(std::uint32_t word) const { return (word * 2654435761u) >> (32 - m_hashBits); }

    std::span<const std::uint8_t> m_in;
    std::size_t m_maxDistance;
    std::size_t m_maxLength;
    int m_hashBits;
    std::vector<Bucket> m_table;
};

}  // namespace korvana::lzfse::detail
