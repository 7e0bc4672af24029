// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/raw_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace korvana {

namespace {

constexpr int kRawWindowBits = -15;  // negative: raw DEFLATE, no header or trailer

// One compressor and one decompressor per thread, reset between calls. Setting up deflate's
// quarter megabyte of tables for every share code, and handing it back to the system after,
// costs far more than compressing a blueprint.
struct Deflater {
    z_stream stream{};
    bool ready = false;
    Deflater()
    {
        ready = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

struct Inflater {
    z_stream stream{};
    bool ready = false;
    Inflater() { ready = inflateInit2(&stream, kRawWindowBits) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

}  // namespace

std::optional<std::string> rawDeflate(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    if (bytes.size() > UINT_MAX / 2)
        return std::nullopt;
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK)
        return std::nullopt;
    z_stream& stream = deflater.stream;
    std::string out(std::max<std::size_t>(bytes.size() + 256, 512), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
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
    thread_local Inflater inflater;
    if (!inflater.ready || inflateReset(&inflater.stream) != Z_OK)
        return std::nullopt;
    z_stream& stream = inflater.stream;
    std::string out(kMaxInflatedBytes, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH: one call, and no sliding window is needed when the stream ends in the buffer.
    const int status = inflate(&stream, Z_FINISH);
    const std::size_t produced = out.size() - stream.avail_out;
    // Z_STREAM_END: complete. Z_BUF_ERROR: the buffer is full (cut at the cap) or the input
    // ended early; what was produced is returned and the caller's digest check decides.
    if ((status != Z_STREAM_END && status != Z_BUF_ERROR && status != Z_OK) || produced == 0)
        return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace korvana
