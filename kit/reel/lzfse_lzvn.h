// SPDX-License-Identifier: GPL-3.0-or-later
//
// LZVN, the block kind for small inputs (internal header).
#pragma once

#include "reel/lzfse_format.h"

#include <span>
#include <vector>

namespace korvana::lzfse::detail {

// The LZVN payload of one block, ended by the end-of-stream opcode and its padding.
std::vector<std::uint8_t> encodeLzvn(std::span<const std::uint8_t> in);

// Decodes a block's payload into base[start, start + raw); base has kDecodeSlack bytes of room
// beyond that, and base[0, start) holds earlier output that matches may refer to. True only when
// the payload is well formed, uses every byte and yields exactly raw bytes.
bool decodeLzvn(std::span<const std::uint8_t> payload, std::uint8_t* base, std::size_t start, std::size_t raw);

}  // namespace korvana::lzfse::detail
