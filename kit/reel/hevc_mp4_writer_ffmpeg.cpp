// SPDX-License-Identifier: GPL-3.0-or-later
// HevcMp4Writer over FFmpeg: the mp4 muxer (hvc1 tag, moov moved to the front when the file is
// finalized), hevc_vaapi on a working render node or else libx265, libswscale for BGRA to the
// encoder's format.
#include "reel/hevc_mp4_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace korvana {

namespace {

// Frames waiting for or inside the encoder. Enough to keep drawing and encoding busy at the
// same time; every one of them is a converted frame in memory.
constexpr std::size_t kQueueDepth = 3;

// libx265 without a render device, as measured on a 1080x1920 export: the superfast preset with
// a five-frame look-ahead and one frame thread (worker pool of four) keeps the whole export near
// 320 MB and no slower than more frame threads on a busy machine; strict CBR with a one-second
// buffer holds the average at 4.8 Mbit/s even on frames this simple, which plain ABR
// undershoots by a factor of four. Key frames come exactly every keyint frames (no scene-cut
// or open-GOP extras).
constexpr const char* kX265Preset = "superfast";
constexpr const char* kX265Params =
    "scenecut=0:open-gop=0:strict-cbr=1:vbv-maxrate=4800:vbv-bufsize=4800:rc-lookahead=5:frame-threads=1:pools=4:log-level=error";

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

std::string x265PresetName()
{
    return kX265Preset;
}

std::string x265Parameters(int fps)
{
    return "keyint=" + std::to_string(fps) + ":min-keyint=" + std::to_string(fps) + ":" + kX265Params;
}

HevcFrameBuffer::HevcFrameBuffer(HevcFrameBuffer&& other) noexcept
    : data(other.data), stride(other.stride), m_ref(other.m_ref)
{
    other.m_ref = nullptr;
    other.data = nullptr;
}

HevcFrameBuffer& HevcFrameBuffer::operator=(HevcFrameBuffer&& other) noexcept
{
    if (this != &other) {
        av_buffer_unref(&m_ref);
        m_ref = other.m_ref;
        data = other.data;
        stride = other.stride;
        other.m_ref = nullptr;
        other.data = nullptr;
    }
    return *this;
}

HevcFrameBuffer::~HevcFrameBuffer()
{
    av_buffer_unref(&m_ref);
}

struct HevcMp4Writer::Impl {
    HevcWriterSettings settings;
    std::string encoder;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVBufferRef* hwDevice = nullptr;
    AVBufferRef* hwFrames = nullptr;
    AVBufferPool* pool = nullptr;
    SwsContext* sws = nullptr;  // used by the thread that appends
    AVPixelFormat convertedFormat = AV_PIX_FMT_NONE;
    AVPacket* packet = nullptr;
    int stride = 0;
    bool closed = false;

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<AVFrame*> queue;  // converted frames, oldest first
    std::vector<AVFrame*> spare;  // converted frames the encoder is done with, for reuse
    std::size_t inFlight = 0;
    bool noMoreFrames = false;
    bool abort = false;
    std::thread thread;
    std::string error;  // written by the encoding thread only, read after it has ended
    bool appendFailed = false;  // by the appending thread: a frame could not be queued

    ~Impl()
    {
        for (AVFrame* f : queue)
            av_frame_free(&f);
        for (AVFrame* f : spare)
            av_frame_free(&f);
        av_packet_free(&packet);
        sws_freeContext(sws);
        avcodec_free_context(&codec);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
        av_buffer_unref(&hwFrames);
        av_buffer_unref(&hwDevice);
        av_buffer_pool_uninit(&pool);  // frees once the last buffer comes back
    }

    bool openVaapi(const AVCodec* hevcVaapi);
    bool openX265();
    bool allocateCodec(const AVCodec* encoderCodec, AVPixelFormat pixelFormat);
    bool openConversion(AVPixelFormat target);
    AVFrame* takeConvertedFrame();
    void run();
    void encode(AVFrame* converted);
    void drain();
    void fail(const std::string& what)
    {
        if (error.empty())
            error = what;
    }
};

bool HevcMp4Writer::Impl::openConversion(AVPixelFormat target)
{
    sws = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height, target,
                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    // Full-range RGB to limited-range BT.709, which is how the stream is tagged.
    sws_setColorspaceDetails(sws, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                             1 << 16, 1 << 16);
    convertedFormat = target;
    AVFrame* first = takeConvertedFrame();  // proves the buffers can be had
    if (!first)
        return false;
    spare.push_back(first);
    return true;
}

// A converted frame to fill: one the encoder is done with, else a new one. There are never
// more than the queue holds and the appending thread fills.
AVFrame* HevcMp4Writer::Impl::takeConvertedFrame()
{
    {
        std::lock_guard lock(mutex);
        if (!spare.empty()) {
            AVFrame* frame = spare.back();
            spare.pop_back();
            if (av_frame_make_writable(frame) == 0)
                return frame;
            av_frame_free(&frame);
        }
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return nullptr;
    frame->format = convertedFormat;
    frame->width = settings.width;
    frame->height = settings.height;
    if (av_frame_get_buffer(frame, 0) != 0)
        av_frame_free(&frame);
    return frame;
}

// What both encoders share: the frame size, the frame rate as time base, the average bit rate,
// a key frame every second, BT.709 limited-range colour, and global headers where the container
// keeps them.
bool HevcMp4Writer::Impl::allocateCodec(const AVCodec* encoderCodec, AVPixelFormat pixelFormat)
{
    codec = avcodec_alloc_context3(encoderCodec);
    if (!codec)
        return false;
    codec->width = settings.width;
    codec->height = settings.height;
    codec->pix_fmt = pixelFormat;
    codec->time_base = AVRational{1, settings.fps};
    codec->framerate = AVRational{settings.fps, 1};
    codec->bit_rate = settings.averageBitRate;
    codec->gop_size = settings.fps;
    codec->color_range = AVCOL_RANGE_MPEG;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
}

bool HevcMp4Writer::Impl::openVaapi(const AVCodec* hevcVaapi)
{
    std::error_code ec;
    std::string node;
    for (int i = 128; i < 136 && node.empty(); ++i) {
        const std::string path = "/dev/dri/renderD" + std::to_string(i);
        if (std::filesystem::exists(path, ec) && av_hwdevice_ctx_create(&hwDevice, AV_HWDEVICE_TYPE_VAAPI, path.c_str(), nullptr, 0) == 0)
            node = path;
    }
    if (node.empty())
        return false;
    hwFrames = av_hwframe_ctx_alloc(hwDevice);
    if (!hwFrames)
        return false;
    auto* frames = reinterpret_cast<AVHWFramesContext*>(hwFrames->data);
    frames->format = AV_PIX_FMT_VAAPI;
    frames->sw_format = AV_PIX_FMT_NV12;
    frames->width = settings.width;
    frames->height = settings.height;
    frames->initial_pool_size = 16;
    if (av_hwframe_ctx_init(hwFrames) < 0)
        return false;
    if (!allocateCodec(hevcVaapi, AV_PIX_FMT_VAAPI))
        return false;
    codec->hw_frames_ctx = av_buffer_ref(hwFrames);
    codec->max_b_frames = 0;
    if (avcodec_open2(codec, hevcVaapi, nullptr) < 0)
        return false;
    encoder = "hevc_vaapi";
    return openConversion(AV_PIX_FMT_NV12);
}

bool HevcMp4Writer::Impl::openX265()
{
    const AVCodec* x265 = avcodec_find_encoder_by_name("libx265");
    if (!x265)
        return false;
    if (!allocateCodec(x265, AV_PIX_FMT_YUV420P))
        return false;
    codec->keyint_min = settings.fps;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", x265PresetName().c_str(), 0);
    av_dict_set(&options, "x265-params", x265Parameters(settings.fps).c_str(), 0);
    const int rc = avcodec_open2(codec, x265, &options);
    av_dict_free(&options);
    if (rc < 0)
        return false;
    encoder = "libx265";
    return openConversion(AV_PIX_FMT_YUV420P);
}

void HevcMp4Writer::Impl::drain()
{
    for (;;) {
        const int rc = avcodec_receive_packet(codec, packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0) {
            fail(errorText(rc));
            return;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int wrc = av_interleaved_write_frame(format, packet);
        if (wrc < 0)
            fail(errorText(wrc));
    }
}

void HevcMp4Writer::Impl::encode(AVFrame* converted)
{
    AVFrame* input = converted;
    AVFrame* surface = nullptr;
    if (hwFrames) {
        surface = av_frame_alloc();
        if (!surface || av_hwframe_get_buffer(hwFrames, surface, 0) < 0 ||
            av_hwframe_transfer_data(surface, converted, 0) < 0) {
            av_frame_free(&surface);
            fail("could not upload a frame to the video device");
            return;
        }
        input = surface;
    }
    input->pts = converted->pts;
    int rc;
    while ((rc = avcodec_send_frame(codec, input)) == AVERROR(EAGAIN))
        drain();
    av_frame_free(&surface);
    if (rc < 0)
        fail(errorText(rc));
    else
        drain();
}

void HevcMp4Writer::Impl::run()
{
    for (;;) {
        AVFrame* frame = nullptr;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return abort || noMoreFrames || !queue.empty(); });
            if (abort)
                return;
            if (queue.empty())
                break;
            frame = queue.front();
            queue.pop_front();
            inFlight = 1;
        }
        if (error.empty())
            encode(frame);
        std::lock_guard lock(mutex);
        spare.push_back(frame);
        inFlight = 0;
    }
    if (error.empty()) {
        const int rc = avcodec_send_frame(codec, nullptr);
        if (rc < 0 && rc != AVERROR_EOF)
            fail(errorText(rc));
        drain();
    }
}

std::unique_ptr<HevcMp4Writer> HevcMp4Writer::create(const std::string& path, const HevcWriterSettings& settings)
{
    // FFmpeg's informational chatter (such as the moov move of the second pass) is not for users.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    if (avformat_alloc_output_context2(&impl->format, nullptr, "mp4", path.c_str()) < 0 || !impl->format)
        return nullptr;
    if (avio_open(&impl->format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return nullptr;

    const AVCodec* vaapi = avcodec_find_encoder_by_name("hevc_vaapi");
    bool opened = vaapi && impl->openVaapi(vaapi);
    if (!opened) {
        // Start over on the software encoder.
        avcodec_free_context(&impl->codec);
        av_buffer_unref(&impl->hwFrames);
        av_buffer_unref(&impl->hwDevice);
        sws_freeContext(impl->sws);
        impl->sws = nullptr;
        for (AVFrame* f : impl->spare)
            av_frame_free(&f);
        impl->spare.clear();
        opened = impl->openX265();
    }
    if (!opened)
        return nullptr;

    impl->stream = avformat_new_stream(impl->format, nullptr);
    impl->packet = av_packet_alloc();
    if (!impl->stream || !impl->packet || avcodec_parameters_from_context(impl->stream->codecpar, impl->codec) < 0)
        return nullptr;
    impl->stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    impl->stream->time_base = impl->codec->time_base;
    impl->stream->avg_frame_rate = impl->codec->framerate;
    AVDictionary* muxOptions = nullptr;
    // Index in front of the media data: the file plays while it is still downloading.
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int rc = avformat_write_header(impl->format, &muxOptions);
    av_dict_free(&muxOptions);
    if (rc < 0)
        return nullptr;

    impl->stride = FFALIGN(settings.width * 4, 64);
    impl->pool = av_buffer_pool_init(static_cast<std::size_t>(impl->stride) * settings.height, nullptr);
    impl->thread = std::thread([p = impl.get()] { p->run(); });
    return std::unique_ptr<HevcMp4Writer>(new HevcMp4Writer(std::move(impl)));
}

HevcMp4Writer::HevcMp4Writer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

HevcMp4Writer::~HevcMp4Writer()
{
    abandon();
}

bool HevcMp4Writer::hasBufferPool() const
{
    return m_impl->pool != nullptr;
}

HevcFrameBuffer HevcMp4Writer::takeBuffer()
{
    HevcFrameBuffer buffer;
    if (!m_impl->pool)
        return buffer;
    buffer.m_ref = av_buffer_pool_get(m_impl->pool);
    if (buffer.m_ref) {
        buffer.data = buffer.m_ref->data;
        buffer.stride = m_impl->stride;
    }
    return buffer;
}

bool HevcMp4Writer::isReadyForMoreMediaData() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->queue.size() + m_impl->inFlight < kQueueDepth;
}

void HevcMp4Writer::append(HevcFrameBuffer frame, std::int64_t pts)
{
    Impl& d = *m_impl;
    if (!frame || d.closed)
        return;
    // Converted here, on the drawing side, so the encoding thread does nothing but feed the
    // encoder; the BGRA buffer goes back to the pool at once.
    AVFrame* converted = d.takeConvertedFrame();
    if (!converted) {
        d.appendFailed = true;
        return;
    }
    const std::uint8_t* const planes[4] = {frame.data, nullptr, nullptr, nullptr};
    const int strides[4] = {frame.stride, 0, 0, 0};
    sws_scale(d.sws, planes, strides, 0, d.settings.height, converted->data, converted->linesize);
    converted->pts = pts;
    {
        std::lock_guard lock(d.mutex);
        d.queue.push_back(converted);
    }
    d.wake.notify_one();
}

std::optional<std::string> HevcMp4Writer::finish()
{
    Impl& d = *m_impl;
    if (d.closed)
        return d.error.empty() ? std::nullopt : std::optional(d.error);
    {
        std::lock_guard lock(d.mutex);
        d.noMoreFrames = true;
    }
    d.wake.notify_one();
    d.thread.join();
    d.closed = true;
    if (d.appendFailed)
        d.fail("out of memory");
    if (d.error.empty()) {
        const int rc = av_write_trailer(d.format);
        if (rc < 0)
            d.fail(errorText(rc));
    }
    const int rc = avio_closep(&d.format->pb);
    if (rc < 0)
        d.fail(errorText(rc));
    if (d.error.empty())
        return std::nullopt;
    return d.error;
}

void HevcMp4Writer::abandon()
{
    Impl& d = *m_impl;
    if (d.closed)
        return;
    {
        std::lock_guard lock(d.mutex);
        d.abort = true;
    }
    d.wake.notify_one();
    d.thread.join();
    d.closed = true;
    avio_closep(&d.format->pb);
}

std::string HevcMp4Writer::encoderName() const
{
    return m_impl->encoder;
}

}  // namespace korvana
