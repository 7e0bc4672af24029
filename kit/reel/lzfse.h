// SPDX-License-Identifier: GPL-3.0-or-later
//
// LZFSE: the compressed data format of the suite's replay packages. A stream is a sequence of
// blocks, each opened by a four-byte magic: "bvx-" (stored bytes), "bvxn" (LZVN), "bvx1" and
// "bvx2" (LZ matches with finite-state-entropy coded literals and match triples, with plain or
// packed frequency tables), ended by "bvx$". The decoder reads every block kind; the encoder
// writes "bvx-" or "bvxn" for small inputs and "bvx2" blocks for larger ones.
//
//   std::vector<std::uint8_t> packed = korvana::lzfse::encode(bytes);
//   std::optional<std::vector<std::uint8_t>> back = korvana::lzfse::decode(packed, 1 << 20);  // == bytes
//
// Both functions are pure and thread-safe. decode() returns no result for anything that is not
// a complete, consistent stream, and none for a stream that would expand to more than
// outputLimit bytes: a stream of a few megabytes can legitimately describe gigabytes, so every
// caller states how much output it is prepared to hold. The limit is checked before each block
// is allocated or written. decode() never reads or writes out of bounds. Bytes after the
// end-of-stream marker are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvana::lzfse {

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> stream, std::size_t outputLimit);

}  // namespace korvana::lzfse
