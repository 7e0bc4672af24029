// SPDX-License-Identifier: GPL-3.0-or-later
//
// One-shot raw DEFLATE (RFC 1951: no zlib or gzip header, no checksum) over zlib, with the
// buffer sizes of the share code: compression writes into max(input + 256, 512) bytes, and
// inflation into a fixed buffer of kMaxInflatedBytes, cutting anything longer.
//
//   auto packed = korvana::rawDeflate(json);          // nothing if it did not fit the buffer
//   auto back = korvana::rawInflate(*packed);         // == json (when json <= 65,536 bytes)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

inline constexpr std::size_t kMaxInflatedBytes = 65536;

// Empty in, empty out. Nothing when the encoder produced no complete stream in its buffer.
std::optional<std::string> rawDeflate(std::string_view bytes);

// Empty in, empty out. Otherwise the inflated bytes, cut at kMaxInflatedBytes; nothing for data
// that is not a raw DEFLATE stream (the decoder reports an error or produces no output).
std::optional<std::string> rawInflate(std::string_view bytes);

}  // namespace korvana
