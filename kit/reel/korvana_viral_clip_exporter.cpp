// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/korvana_viral_clip_exporter.h"

#include "core/decimal_text.h"
#include "core/replacing_file.h"
#include "reel/hevc_mp4_writer.h"
#include "reel/reel_frame_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>

#include <cairo.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

namespace korvana {

QString KorvanaViralClipError::description() const
{
    switch (m_kind) {
    case Kind::finishFailed:
        return QStringLiteral("Video finalization failed: ") + m_message;
    case Kind::writerCreationFailed:
        return QStringLiteral("Could not initialize hardware video writer.");
    case Kind::pixelBufferPoolMissing:
        return QStringLiteral("Could not allocate hardware pixel buffer pool.");
    }
    return {};
}

QString errorDescription(const ViralClipExportResult& result)
{
    if (const auto* e = std::get_if<KorvanaViralClipError>(&result))
        return e->description();
    if (const auto* c = std::get_if<KorvanaCancellationError>(&result))
        return c->description();
    return {};
}

QString reelSummaryLine(const ViralClipExportReceipt& r)
{
    return QStringLiteral("%1x%2 · %3 fps %4 · %5 KB (%6s)")
        .arg(r.width)
        .arg(r.height)
        .arg(r.fps)
        .arg(r.codecName, QString::fromStdString(korvana::fixedDecimal(r.sizeKB(), 0)),
             QString::fromStdString(korvana::fixedDecimal(r.encodeSeconds, 2)));
}

namespace KorvanaViralClipExporter {

namespace {

constexpr std::int64_t kAverageBitRate = 4'800'000;

QString defaultOutputPath()
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Korvana_Reel_") + uuid.left(8) + QStringLiteral(".mp4"));
}

// The snapshot as a Cairo surface over a premultiplied copy that lives as long as the surface.
struct SnapshotSurface {
    QImage image;
    cairo_surface_t* surface = nullptr;

    explicit SnapshotSurface(const std::optional<QImage>& source)
    {
        if (!source || source->isNull())
            return;
        image = source->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, image.width(), image.height(),
                                                      static_cast<int>(image.bytesPerLine()));
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
    }
    ~SnapshotSurface()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
    SnapshotSurface(const SnapshotSurface&) = delete;
    SnapshotSurface& operator=(const SnapshotSurface&) = delete;
};

// Sleeps for the given time unless a stop is requested first; false when stopped.
bool cancellableSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    cv.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace

ViralClipExportResult exportVerticalReel(const QString& /*title*/, const QString& /*subtitle*/,
                                         std::array<double, 3> accentRGB, const std::optional<QImage>& sourceSnapshot,
                                         std::int64_t width, std::int64_t height, std::int64_t fps,
                                         std::int64_t frameCount, const std::optional<QUrl>& outputURL,
                                         std::stop_token stop)
{
    // The title and subtitle are not drawn: the frames carry no text.
    const auto start = std::chrono::steady_clock::now();
    QString path = outputURL ? outputURL->toLocalFile() : defaultOutputPath();

    // 4:2:0 video needs even sizes; the time scale is a 32-bit number.
    constexpr std::int64_t kMaxSide = 16384;
    if (path.isEmpty() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width % 2 ||
        height % 2 || fps <= 0 || fps > std::numeric_limits<std::int32_t>::max() || frameCount < 0)
        return KorvanaViralClipError::writerCreationFailed();
    // The user's file at the target stays as it is until the new one is complete; a device, a
    // folder or a FIFO there is never replaced, and a link keeps pointing at the reel.
    ReplacingFile part(QFile::encodeName(path).toStdString());
    if (!part.isOpen())
        return KorvanaViralClipError::writerCreationFailed();
    path = QFile::decodeName(part.target().c_str());
    auto writer = HevcMp4Writer::create(part.temporaryPath(), {int(width), int(height), int(fps), kAverageBitRate});
    if (!writer)
        return KorvanaViralClipError::writerCreationFailed();
    if (!writer->hasBufferPool())
        return KorvanaViralClipError::pixelBufferPoolMissing();

    const SnapshotSurface snapshot(sourceSnapshot);
    const ReelFramePainter painter({int(width), int(height), accentRGB, snapshot.surface});
    const double lastIndex = double(std::max<std::int64_t>(frameCount, 2) - 1);
    for (std::int64_t i = 0; i < frameCount; ++i) {
        if (stop.stop_requested())
            return KorvanaCancellationError{};  // the writer is abandoned, then its partial file
        while (!writer->isReadyForMoreMediaData()) {
            if (!cancellableSleep(std::chrono::milliseconds(2), stop))
                return KorvanaCancellationError{};
        }
        HevcFrameBuffer buffer = writer->takeBuffer();
        if (!buffer)
            continue;
        painter.paint(buffer.data, buffer.stride, double(i) / lastIndex);
        writer->append(std::move(buffer), i);
    }
    if (const auto error = writer->finish())
        return KorvanaViralClipError::finishFailed(error->empty() ? QStringLiteral("Unknown error")
                                                                  : QString::fromStdString(*error));
    writer.reset();
    if (!part.commit())
        return KorvanaViralClipError::finishFailed(QString::fromLocal8Bit(part.error().c_str()));

    const QFileInfo info(path);
    ViralClipExportReceipt receipt;
    receipt.fileURL = QUrl::fromLocalFile(path);
    receipt.width = width;
    receipt.height = height;
    receipt.fps = fps;
    receipt.frameCount = frameCount;
    receipt.fileSizeBytes = info.exists() ? info.size() : 0;
    receipt.encodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    receipt.codecName = QStringLiteral("HEVC");
    return receipt;
}

QFuture<ViralClipExportResult> exportVerticalReelAsync(const QString& title, const QString& subtitle,
                                                       std::array<double, 3> accentRGB,
                                                       const std::optional<QImage>& sourceSnapshot, std::int64_t width,
                                                       std::int64_t height, std::int64_t fps, std::int64_t frameCount,
                                                       const std::optional<QUrl>& outputURL, std::stop_token stop)
{
    auto promise = std::make_shared<QPromise<ViralClipExportResult>>();
    QFuture<ViralClipExportResult> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([=] {
        promise->addResult(exportVerticalReel(title, subtitle, accentRGB, sourceSnapshot, width, height, fps,
                                              frameCount, outputURL, stop));
        promise->finish();
    });
    return future;
}

}  // namespace KorvanaViralClipExporter

}  // namespace korvana
