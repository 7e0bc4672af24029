// SPDX-License-Identifier: GPL-3.0-or-later
// LZVN blocks: opcodes of one to three bytes, each with up to three literals in front of a match
// at a new or the previous distance, plus runs of literals or of matches alone.
#include "reel/lzfse_lzvn.h"

#include <cstring>

namespace korvana::lzfse::detail {

bool decodeLzvn(std::span<const std::uint8_t> payload, std::uint8_t* base, std::size_t start, std::size_t raw)
{
    const std::uint8_t* const src = payload.data();
    const std::size_t n = payload.size();
    const std::size_t end = start + raw;
    std::size_t out = start;
    std::size_t i = 0;
    std::size_t distance = 0;
    for (;;) {
        if (i >= n)
            return false;
        const std::uint8_t op = src[i];
        std::size_t literals = 0;
        std::size_t match = 0;
        if (op >= 0xf0) {  // match with the previous distance
            if (op == 0xf0) {
                if (n - i < 2)
                    return false;
                match = std::size_t{src[i + 1]} + 16;
                i += 2;
            } else {
                match = op & 0xf;
                i += 1;
            }
        } else if (op >= 0xe0) {  // literals only
            if (op == 0xe0) {
                if (n - i < 2)
                    return false;
                literals = std::size_t{src[i + 1]} + 16;
                i += 2;
            } else {
                literals = op & 0xf;
                i += 1;
            }
        } else if (op >= 0xa0 && op < 0xc0) {  // medium distance
            if (n - i < 3)
                return false;
            literals = (op >> 3) & 3;
            match = ((std::size_t{op} & 7) << 2 | (src[i + 1] & 3)) + 3;
            distance = (std::size_t{src[i + 1]} >> 2) | (std::size_t{src[i + 2]} << 6);
            i += 3;
        } else if ((op >= 0x70 && op < 0x80) || (op >= 0xd0 && op < 0xe0)) {
            return false;  // undefined: 0x70-0x7f and 0xd0-0xdf
        } else {
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            switch (op & 7) {
            case 6:
                if (op < 0x40) {
                    if (op == 0x06) {  // end of stream: the opcode and seven more bytes
                        if (n - i < 8)
                            return false;
                        i += 8;
                        return i == n && out == end;
                    }
                    if (op == 0x0e || op == 0x16) {  // no operation
                        i += 1;
                        continue;
                    }
                    return false;
                }
                i += 1;  // previous distance
                break;
            case 7:
                if (n - i < 3)
                    return false;
                distance = std::size_t{src[i + 1]} | (std::size_t{src[i + 2]} << 8);
                i += 3;
                break;
            default:
                if (n - i < 2)
                    return false;
                distance = (std::size_t{op} & 7) << 8 | src[i + 1];
                i += 2;
                break;
            }
        }
        if (literals) {
            if (n - i < literals || end - out < literals)
                return false;
            std::memcpy(base + out, src + i, literals);
            i += literals;
            out += literals;
        }
        if (match) {
            if (distance == 0 || distance > out || end - out < match)
                return false;
            copyMatch(base + out, distance, match);
            out += match;
        }
    }
}

}  // namespace korvana::lzfse::detail
