// SPDX-License-Identifier: GPL-3.0-or-later
//
// HevcMp4Writer: an MPEG-4 file with one HEVC video track, fed with BGRA frames taken from the
// writer's own buffer pool. A frame is converted to the encoder's pixel format as it is
// appended, on the appending thread, and encoded on the writer's own thread, so drawing and
// converting the next frames overlap with encoding the last and the encoding thread does
// nothing but feed the encoder; a short queue between the two tells the producer when to wait.
//
//   auto writer = korvana::HevcMp4Writer::create("/tmp/a.mp4", {1080, 1920, 60, 4'800'000});
//   korvana::HevcFrameBuffer frame = writer->takeBuffer();   // fill frame.data (stride frame.stride)
//   while (!writer->isReadyForMoreMediaData()) wait();
//   writer->append(std::move(frame), /*pts=*/0);
//   std::optional<std::string> error = writer->finish();  // nothing on success
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct AVBufferRef;

namespace korvana {

struct HevcWriterSettings {
    int width = 0;
    int height = 0;
    int fps = 0;
    std::int64_t averageBitRate = 0;  // bits per second; one key frame every fps frames
};

// One BGRA buffer of the pool; returns to the pool when released.
class HevcFrameBuffer {
public:
    HevcFrameBuffer() = default;
    HevcFrameBuffer(HevcFrameBuffer&& other) noexcept;
    HevcFrameBuffer& operator=(HevcFrameBuffer&& other) noexcept;
    ~HevcFrameBuffer();

    explicit operator bool() const { return m_ref != nullptr; }
    std::uint8_t* data = nullptr;
    int stride = 0;

private:
    friend class HevcMp4Writer;
    ::AVBufferRef* m_ref = nullptr;
};

// The libx265 preset and x265 parameter string the writer uses without a render device, so
// that comparisons with the ffmpeg tool can encode with exactly the same settings.
std::string x265PresetName();
std::string x265Parameters(int fps);

class HevcMp4Writer {
public:
    // Opens the file and the encoder (a VA-API device when one works, else libx265) and writes
    // the file header. Nothing when any of that fails.
    static std::unique_ptr<HevcMp4Writer> create(const std::string& path, const HevcWriterSettings& settings);
    ~HevcMp4Writer();  // abandons an unfinished file as it is

    bool hasBufferPool() const;
    // A buffer of the pool, or an empty one when the pool cannot provide one.
    HevcFrameBuffer takeBuffer();
    bool isReadyForMoreMediaData() const;
    // Converts the frame (its buffer goes back to the pool) and queues it for encoding at
    // presentation time pts / fps. From one thread at a time.
    void append(HevcFrameBuffer frame, std::int64_t pts);
    // Encodes what is queued, drains the encoder and finalizes the file; the error text of the
    // first failure, or nothing.
    std::optional<std::string> finish();
    // Stops encoding and closes the file without finalizing it.
    void abandon();

    // "hevc_vaapi" or "libx265".
    std::string encoderName() const;

    struct Impl;

private:
    explicit HevcMp4Writer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace korvana
