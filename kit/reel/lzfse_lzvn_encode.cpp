// SPDX-License-Identifier: GPL-3.0-or-later
// LZVN blocks, which the encoder uses for small inputs.
#include "reel/lzfse_lzvn.h"
#include "reel/lzfse_match_finder.h"

#include <algorithm>
#include <bit>

namespace korvana::lzfse::detail {

namespace {

void lzvnLiterals(std::vector<std::uint8_t>& out, const std::uint8_t* p, std::size_t n)
{
    while (n) {
        const std::size_t chunk = std::min<std::size_t>(n, 271);
        if (chunk >= 16) {
            out.push_back(0xe0);
            out.push_back(static_cast<std::uint8_t>(chunk - 16));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xe0 | chunk));
        }
        out.insert(out.end(), p, p + chunk);
        p += chunk;
        n -= chunk;
    }
}

void lzvnRepeatMatch(std::vector<std::uint8_t>& out, std::size_t m)
{
    while (m) {
        const std::size_t chunk = std::min<std::size_t>(m, 271);
        if (chunk >= 16) {
            out.push_back(0xf0);
            out.push_back(static_cast<std::uint8_t>(chunk - 16));
        } else {
            out.push_back(static_cast<std::uint8_t>(0xf0 | chunk));
        }
        m -= chunk;
    }
}

// Longest match an opcode with a small, large or repeated distance holds after 0 to 3 literals:
// LLMMM encodes lengths 3 to 10, but the opcode bytes the format leaves undefined (0x70-0x7f,
// 0xd0-0xdf) take away the longer lengths once literals come first.
constexpr std::size_t kLzvnShortMatchMax[4] = {10, 8, 6, 4};

// One match with up to three literals in front; opcodes that carry a distance limit the match
// length they can hold, the rest of the match repeats the distance.
void lzvnMatch(std::vector<std::uint8_t>& out, const std::uint8_t* lit, std::size_t l, std::size_t m,
               std::size_t d, std::size_t& previous)
{
    if (d == previous && l == 0) {
        lzvnRepeatMatch(out, m);
        return;
    }
    const std::size_t shortMax = kLzvnShortMatchMax[l];
    std::size_t first;
    if (d == previous) {  // previous distance with literals: LLMMM110
        first = std::min(m, shortMax);
        out.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | 6));
    } else if (d < 0x600 && m <= shortMax) {  // small distance: LLMMMDDD DDDDDDDD
        first = m;
        out.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | d >> 8));
        out.push_back(static_cast<std::uint8_t>(d & 0xff));
    } else if (d < 0x4000) {  // medium distance: 101LLMMM DDDDDDMM DDDDDDDD
        first = std::min<std::size_t>(m, 34);
        const std::size_t mm = first - 3;
        out.push_back(static_cast<std::uint8_t>(0xa0 | l << 3 | mm >> 2));
        out.push_back(static_cast<std::uint8_t>((d & 0x3f) << 2 | (mm & 3)));
        out.push_back(static_cast<std::uint8_t>(d >> 6));
    } else {  // large distance: LLMMM111 DDDDDDDD DDDDDDDD
        first = std::min(m, shortMax);
        out.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | 7));
        out.push_back(static_cast<std::uint8_t>(d & 0xff));
        out.push_back(static_cast<std::uint8_t>(d >> 8));
    }
    out.insert(out.end(), lit, lit + l);
    previous = d;
    lzvnRepeatMatch(out, m - first);
}

}  // namespace

std::vector<std::uint8_t> encodeLzvn(std::span<const std::uint8_t> in)
{
    std::vector<std::uint8_t> out;
    out.reserve(in.size() + in.size() / 16 + 16);
    const int hashBits = std::clamp(static_cast<int>(std::bit_width(in.size())) - 2, 8, 12);
    thread_local MatchTables tables;
    MatchFinder finder(in, 0xffff, hashBits, in.size(), tables);
    std::size_t pos = 0;
    std::size_t previous = 0;
    finder.run([&](const Triple& t) {
        const std::uint8_t* lit = in.data() + pos;
        if (t.length == 0) {
            lzvnLiterals(out, lit, t.literals);
        } else {
            const std::size_t attached = t.literals & 3;
            lzvnLiterals(out, lit, t.literals - attached);
            lzvnMatch(out, lit + t.literals - attached, attached, t.length, t.distance, previous);
        }
        pos += t.literals + t.length;
    });
    out.push_back(0x06);  // end of stream, padded to eight bytes
    out.insert(out.end(), 7, 0);
    return out;
}

}  // namespace korvana::lzfse::detail
