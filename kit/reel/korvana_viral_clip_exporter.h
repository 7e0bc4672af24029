// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaViralClipExporter: renders the vertical showcase reel on this machine and writes it
// as an MPEG-4 file with HEVC video. Every frame is drawn procedurally (an accent glow over
// guide lines, or a slowly zooming still of the 3D view, under a dark band with a progress bar
// and a pill badge) straight into the encoder's BGRA buffers.
//
//   std::stop_source stop;
//   QFuture<korvana::ViralClipExportResult> f = korvana::KorvanaViralClipExporter::exportVerticalReelAsync(
//       u"Cinequill"_s, u"1080×1920 60fps Showcase"_s, {0.08, 0.88, 0.78}, std::nullopt, 1080, 1920, 60, 90,
//       std::nullopt, stop.get_token());
//   // later, on the UI thread: f.then(this, [](const korvana::ViralClipExportResult& r) { ... });
//   // stop.request_stop() ends the export early with a KorvanaCancellationError.
//
// The export keeps no state between calls; the only thing it leaves behind is the finished file.
#pragma once

#include <QFuture>
#include <QImage>
#include <QString>
#include <QUrl>

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <variant>

namespace korvana {

struct ViralClipExportReceipt {
    QUrl fileURL;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t fps = 0;
    std::int64_t frameCount = 0;
    std::int64_t fileSizeBytes = 0;  // 0 when the size could not be read
    double encodeSeconds = 0.0;      // wall clock from the start of the export to the receipt
    QString codecName;               // always "HEVC"

    double sizeKB() const { return static_cast<double>(fileSizeBytes) / 1024.0; }
    double durationSeconds() const
    {
        return static_cast<double>(frameCount) / static_cast<double>(std::max<std::int64_t>(fps, 1));
    }

    bool operator==(const ViralClipExportReceipt&) const = default;
};

class KorvanaViralClipError {
public:
    enum class Kind { finishFailed, writerCreationFailed, pixelBufferPoolMissing };

    static KorvanaViralClipError finishFailed(QString message) { return {Kind::finishFailed, std::move(message)}; }
    static KorvanaViralClipError writerCreationFailed() { return {Kind::writerCreationFailed, {}}; }
    static KorvanaViralClipError pixelBufferPoolMissing() { return {Kind::pixelBufferPoolMissing, {}}; }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }  // the payload of finishFailed
    // The text shown to the user.
    QString description() const;

    bool operator==(const KorvanaViralClipError&) const = default;

private:
    KorvanaViralClipError(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) {}
    Kind m_kind;
    QString m_message;
};

// The export was stopped through its stop token; it is passed on as is.
struct KorvanaCancellationError {
    QString description() const { return QStringLiteral("The operation was cancelled."); }
    bool operator==(const KorvanaCancellationError&) const = default;
};

using ViralClipExportResult = std::variant<ViralClipExportReceipt, KorvanaViralClipError, KorvanaCancellationError>;

// The description of a failed result, or an empty text for a receipt.
QString errorDescription(const ViralClipExportResult& result);

// "1080x1920 · 60 fps HEVC · 812 KB (1.37s)"
QString reelSummaryLine(const ViralClipExportReceipt& receipt);

namespace KorvanaViralClipExporter {

// Renders and encodes on the calling thread (a worker: it blocks for as long as the encoder
// needs). width and height must be even and positive, fps within 1 ... 2,147,483,647 and
// frameCount not negative, else the writer cannot be set up. Without outputURL the file is
// "Korvana_Reel_" + 8 upper-case UUID characters + ".mp4" in the temporary directory. The reel
// is written to a hidden file beside the target and moved over it only once complete, so a
// regular file already at the target is replaced by a finished reel and by nothing else: a
// failed export or a stop request (KorvanaCancellationError) leaves it as it was and removes
// the partial file. A target that exists but is not a regular file (a device, a folder, a
// FIFO) is refused with writerCreationFailed.
ViralClipExportResult exportVerticalReel(const QString& title, const QString& subtitle, std::array<double, 3> accentRGB,
                                         const std::optional<QImage>& sourceSnapshot, std::int64_t width,
                                         std::int64_t height, std::int64_t fps, std::int64_t frameCount,
                                         const std::optional<QUrl>& outputURL, std::stop_token stop = {});

// The same on the shared background thread pool, never on the caller's thread.
QFuture<ViralClipExportResult> exportVerticalReelAsync(const QString& title, const QString& subtitle,
                                                       std::array<double, 3> accentRGB,
                                                       const std::optional<QImage>& sourceSnapshot, std::int64_t width,
                                                       std::int64_t height, std::int64_t fps, std::int64_t frameCount,
                                                       const std::optional<QUrl>& outputURL, std::stop_token stop = {});

}  // namespace KorvanaViralClipExporter

}  // namespace korvana
