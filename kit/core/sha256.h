// SPDX-License-Identifier: GPL-3.0-or-later
//
// SHA-256 of a byte string (OpenSSL), as raw digest bytes or as lower-case hexadecimal.
//
//   korvana::sha256Hex("abc")  // "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvana {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);
// Lower-case hexadecimal of any bytes, two digits each, high nibble first.
std::string hexLower(const std::uint8_t* bytes, std::size_t size);

}  // namespace korvana
