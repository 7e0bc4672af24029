// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/raw_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace korvana {

namespace {
constexpr int kRawWindowBits = -15;  // negative: raw DEFLATE, no header or trailer
}

std::optional<std::string> rawDeflate(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() > UINT_MAX / 2)
        return std::nullopt;
    std::string out(std::max<std::size_t>(bytes.size() + 256, 512), '\0');
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END || produced == 0)
        return std::nullopt;
    out.resize(produced);
    return out;
}

std::optional<std::string> rawInflate(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() > UINT_MAX)
        return std::nullopt;
    std::string out(kMaxInflatedBytes, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH: one call, and no sliding window is kept when the stream ends in the buffer.
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    inflateEnd(&stream);
    // Z_STREAM_END: complete. Z_BUF_ERROR: the buffer is full (cut at the cap) or the input
    // ended early; what was produced is returned and the caller's digest check decides.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced == 0)
        return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace korvana
