// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/korvana_viral_clip_exporter.h"

#include "core/decimal_text.h"
#include "reel/hevc_mp4_writer.h"
#include "reel/reel_frame_painter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QUuid>

#include <cairo.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>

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

// Seconds since the epoch at which this process started, from /proc; 0 when unknown.
double processStartEpochSec()
{
    static const double start = [] {
        std::ifstream stat("/proc/self/stat");
        std::string line;
        std::getline(stat, line);
        // Field 22 (start time in clock ticks after boot) comes after the ")" that closes the name.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            return 0.0;
        std::istringstream fields(line.substr(close + 2));
        std::string field;
        for (int i = 3; i < 22 && fields >> field;)
            ++i;
        unsigned long long ticks = 0;
        if (!(fields >> ticks))
            return 0.0;
        std::ifstream boot("/proc/stat");
        std::string key;
        long long btime = 0;
        while (boot >> key) {
            if (key == "btime") {
                boot >> btime;
                break;
            }
            boot.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        const long hz = ::sysconf(_SC_CLK_TCK);
        return btime > 0 && hz > 0 ? double(btime) + double(ticks) / double(hz) : 0.0;
    }();
    return start;
}

// The file an export writes first: beside the target (so the final rename stays on one
// filesystem), hidden, removed again unless it was moved over the target. Its name,
// ".<target>.korvana-part-<pid>-XXXXXX", tells it apart from anything else in the folder.
class PartFile {
public:
    explicit PartFile(const QString& target)
    {
        const QFileInfo info(target);
        removeStale(info);
        std::string pattern =
            QFile::encodeName(info.dir().filePath(prefixFor(info) + QString::number(::getpid()) + QStringLiteral("-XXXXXX")))
                .toStdString();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return;
        // mkstemp makes the file private. A replaced file keeps its mode; a new reel is an
        // ordinary file, shared as the umask allows.
        struct stat replaced {};
        if (::stat(QFile::encodeName(target).constData(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
            ::fchmod(fd, replaced.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
        ::close(fd);
        m_path = std::move(pattern);
    }
    ~PartFile()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    // Moves the finished file over target; afterwards there is nothing left to remove.
    bool commit(const QString& target)
    {
        if (::rename(m_path.c_str(), QFile::encodeName(target).constData()) != 0)
            return false;
        m_path.clear();
        return true;
    }

private:
    static QString prefixFor(const QFileInfo& target)
    {
        return QStringLiteral(".") + target.fileName() + QStringLiteral(".korvana-part-");
    }

    // Removes what an export of the same target that was killed left behind: our own part
    // files, last written before this process started and by a process that is gone. A part
    // file of an export still running, here or in another process, is left alone.
    static void removeStale(const QFileInfo& target)
    {
        const double started = processStartEpochSec();
        if (started <= 0)
            return;
        const QString prefix = prefixFor(target);
        const QStringList names = target.dir().entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
        for (const QString& name : names) {
            const QString rest = name.mid(prefix.size());
            const qsizetype dash = rest.indexOf(QLatin1Char('-'));
            bool isNumber = false;
            const long pid = rest.left(dash).toLong(&isNumber);
            if (dash <= 0 || !isNumber || rest.size() - dash - 1 != 6 || pid <= 0)
                continue;
            if (pid != ::getpid() && !(::kill(pid_t(pid), 0) != 0 && errno == ESRCH))
                continue;  // its writer may still be at work
            const std::string path = QFile::encodeName(target.dir().filePath(name)).toStdString();
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
                continue;
            if (double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9 < started)
                ::unlink(path.c_str());
        }
    }

    std::string m_path;
};

// Whether the export may put its file at path: nothing there yet, or a regular file (through a
// symbolic link too). A device, a folder or a FIFO is never replaced.
bool mayWriteTo(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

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
    if (!mayWriteTo(path))
        return KorvanaViralClipError::writerCreationFailed();
    // A link keeps pointing at the reel: the file it names is the one replaced.
    if (const QFileInfo info(path); info.isSymLink()) {
        path = info.canonicalFilePath();
        if (path.isEmpty())  // a link to nothing
            return KorvanaViralClipError::writerCreationFailed();
    }

    // The user's file at the target stays as it is until the new one is complete.
    PartFile part(path);
    if (!part.isValid())
        return KorvanaViralClipError::writerCreationFailed();
    auto writer = HevcMp4Writer::create(part.path(), {int(width), int(height), int(fps), kAverageBitRate});
    if (!writer)
        return KorvanaViralClipError::writerCreationFailed();
    if (!writer->hasBufferPool())
        return KorvanaViralClipError::pixelBufferPoolMissing();

    const SnapshotSurface snapshot(sourceSnapshot);
    const ReelFrameDesign design{int(width), int(height), accentRGB, snapshot.surface};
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
        paintReelFrame(buffer.data, buffer.stride, design, double(i) / lastIndex);
        writer->append(std::move(buffer), i);
    }
    if (const auto error = writer->finish())
        return KorvanaViralClipError::finishFailed(error->empty() ? QStringLiteral("Unknown error")
                                                                  : QString::fromStdString(*error));
    writer.reset();
    if (!part.commit(path))
        return KorvanaViralClipError::finishFailed(QString::fromLocal8Bit(std::strerror(errno)));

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
