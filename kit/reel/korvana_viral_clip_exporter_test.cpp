// SPDX-License-Identifier: GPL-3.0-or-later
// Reels checked with ffprobe and ffmpeg, which decode them independently of our writer.
#include "reel/korvana_viral_clip_exporter.h"

#include "core/testing/german_locale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>

namespace korvana {
namespace {

using KorvanaViralClipExporter::exportVerticalReel;
constexpr std::array<double, 3> kTeal{0.08, 0.88, 0.78};

// Runs a shell command and returns all it wrote to standard output. Standard error is not captured
// and the exit status is dropped. If the pipe cannot be opened the result is empty, so callers see
// missing keys or a wrong-sized frame, not a crash.
std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[65536];
    std::size_t n;
    // Reads in 64 KiB chunks until fread returns 0 at the end of the output. One 1080x1920 RGB
    // frame (6,220,800 bytes) takes 95 such reads.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    return out;
}

// Wraps the path in single quotes so the shell passes it as one argument, spaces included.
std::string quoted(const QString& path)
{
    // Appended piece by piece: g++ 12 at -O3 misreads "'" + std::string&& as an overlapping copy.
    std::string out(1, '\'');
    out += path.toStdString();
    out += '\'';
    return out;
}

// key=value lines of one ffprobe section.
std::map<std::string, std::string> probe(const QString& file, const std::string& what)
{
    // Each line is split at its first '=', so a value that itself holds '=' stays whole. Lines
    // without '=' are dropped, and a repeated key keeps its last value. -count_frames makes
    // ffprobe decode the stream, which fills nb_read_frames. what carries the -show_entries
    // options.
    std::map<std::string, std::string> values;
    std::istringstream lines(run("ffprobe -v error -count_frames -select_streams v " + what +
                                 " -of default=noprint_wrappers=1 " + quoted(file)));
    for (std::string line; std::getline(lines, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// One decoded frame as RGB bytes, top row first.
std::string decodedFrame(const QString& file, int index)
{
    // select keeps only the frame whose decode index n equals index; its comma is escaped for the
    // filter graph. Passthrough stops ffmpeg from duplicating or dropping frames to fit a rate, so
    // one frame of w*h*3 bytes reaches stdout. A failed decode gives a short string, which read()
    // turns into -1 readings.
    return run("ffmpeg -v error -i " + quoted(file) + " -vf 'select=eq(n\\," + std::to_string(index) +
               ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

// Encodes one 1080x1920, 60 fps, 90-frame reel once for the whole suite, because the encode is the
// slow part. Result and path live in static pointers, created in SetUpTestSuite and freed in
// TearDownTestSuite.
class StandardReel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        result = new ViralClipExportResult(exportVerticalReel(QStringLiteral("Sonvara Pro"),
                                                              QStringLiteral("1080×1920 60fps Showcase"), kTeal,
                                                              std::nullopt, 1080, 1920, 60, 90, std::nullopt));
        // file is set only when the export returned a receipt. SetUp then fails each test with the
        // error text instead of using a missing path.
        if (const auto* r = std::get_if<ViralClipExportReceipt>(result))
            file = new QString(r->fileURL.toLocalFile());
    }
    static void TearDownTestSuite()
    {
        // With no outputURL the reel sits in the temporary directory under a generated name, and
        // nothing else removes it.
        if (file)
            QFile::remove(*file);
        delete file;
        delete result;
        // Resetting the pointers lets SetUpTestSuite start clean when the suite runs again in the
        // same process.
        file = nullptr;
        result = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(file) << errorDescription(*result).toStdString(); }

    static inline ViralClipExportResult* result = nullptr;
    static inline QString* file = nullptr;
};

// durationSeconds is 90 / 60 = 1.5 exactly. The size must match the file on disk. Comparing
// absolutePath with tempPath's absoluteFilePath puts both sides in absolute form.
void checkReceipt(const ViralClipExportReceipt& r, const QString* file)
{
    EXPECT_EQ(r.width, 1080);
    EXPECT_EQ(r.height, 1920);
    EXPECT_EQ(r.fps, 60);
    EXPECT_EQ(r.frameCount, 90);
    EXPECT_EQ(r.codecName, "HEVC");
    EXPECT_EQ(r.durationSeconds(), 1.5);
    EXPECT_GT(r.encodeSeconds, 0.0);
    const QFileInfo info(*file);
    EXPECT_EQ(r.fileSizeBytes, info.size());
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression("^Korvana_Reel_[0-9A-F]{8}\\.mp4$").match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    // The size is printed in whole KB and the encode time with two decimals.
    EXPECT_TRUE(QRegularExpression("^1080x1920 · 60 fps HEVC · \\d+ KB \\(\\d+\\.\\d\\ds\\)$")
                    .match(reelSummaryLine(r))
                    .hasMatch())
        << reelSummaryLine(r).toStdString();
}

void checkStream(const QString* file)
{
    // ffprobe must read the hvc1 sample entry, 4:2:0 chroma and exactly 90 decoded frames.
    auto s = probe(*file, "-show_entries stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames,"
                          "pix_fmt,duration -show_entries format=bit_rate");
    EXPECT_EQ(s["codec_name"], "hevc");
    EXPECT_EQ(s["codec_tag_string"], "hvc1");
    EXPECT_EQ(s["width"], "1080");
    EXPECT_EQ(s["height"], "1920");
    EXPECT_EQ(s["pix_fmt"], "yuv420p");
    EXPECT_EQ(s["r_frame_rate"], "60/1");
    EXPECT_EQ(s["nb_read_frames"], "90");
    EXPECT_NEAR(std::stod(s["duration"]), 1.5, 1e-6);
    // Accepts an average rate from 4.0 to 5.6 Mbit/s.
    EXPECT_NEAR(std::stod(s["bit_rate"]), 4.8e6, 0.8e6);

    // Key frames, as frame indices.
    std::vector<long> keys;
    // Each CSV line is "key_frame,time". Key-frame lines start with "1,", and time x 60 rounded
    // gives the frame index: 1.0 s is frame 60. Key frames at 0 and 60 mean one per second of the
    // 1.5 s reel.
    std::istringstream lines(run("ffprobe -v error -select_streams v -show_entries frame=key_frame,best_effort_timestamp_time "
                                 "-of csv=p=0 " + quoted(*file)));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("1,", 0) == 0)
            keys.push_back(std::lround(std::stod(line.substr(2)) * 60));
    }
    EXPECT_THAT(keys, ::testing::ElementsAre(0, 60));
}

// The index comes before the media data, so players can start before the download ends.
void checkIndexInFront(const QString* file)
{
    // "ftyp" must sit at offset 4, right after the first box's 4-byte size. "moov" must appear
    // within the first 4096 bytes. The whole file is then searched for "mdat", which can lie past
    // those bytes. A failed seek gives -1 and fails the order check.
    QFile f(*file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(4096);
    EXPECT_EQ(head.mid(4, 4), "ftyp");
    const qsizetype moov = head.indexOf("moov");
    EXPECT_GE(moov, 0);
    const qsizetype mdat = f.seek(0) ? f.readAll().indexOf("mdat") : -1;
    EXPECT_GT(mdat, moov);
}

// Last column of the progress bar's middle row, and the column where the glow is brightest.
struct FrameReading {
    // -1 means not found; both stay -1 when the frame has the wrong size.
    int barEnd = -1;
    int brightestColumn = -1;
};

FrameReading read(const std::string& rgb, int w, int h)
{
    FrameReading reading;
    // Guards against short or empty ffmpeg output, so the indexing below stays inside the string.
    if (rgb.size() != std::size_t(w) * h * 3)
        return reading;
    // Green is byte 1 of the RGB triple at (y * w + x) * 3.
    auto green = [&](int x, int y) { return std::uint8_t(rgb[(std::size_t(y) * w + x) * 3 + 1]); };
    // At h = 1920 this is row 1795, the middle of the bar's ten rows.
    const int barRow = h - 125;  // the bar spans 120 ... 130 up from the bottom edge
    // barEnd is the last column whose green exceeds 128, found by scanning the whole row. A bright
    // pixel right of the bar would move it.
    for (int x = 0; x < w; ++x) {
        if (green(x, barRow) > 128)
            reading.barEnd = x;
    }
    long best = -1;
    // Sums each column over rows 20 % to 70 % of the height, rows 384 to 1343 at 1920. The strict
    // > keeps the leftmost column on ties.
    for (int x = 0; x < w; ++x) {
        long sum = 0;
        for (int y = int(0.2 * h); y < int(0.7 * h); ++y)
            sum += green(x, y);
        if (sum > best) {
            best = sum;
            reading.brightestColumn = x;
        }
    }
    return reading;
}

void checkFrames(const QString* file)
{
    const FrameReading first = read(decodedFrame(*file, 0), 1080, 1920);
    // Frame 89 is the last of 90, where t reaches 1.
    const FrameReading last = read(decodedFrame(*file, 89), 1080, 1920);
    // The bar starts at x = 72 and is (1080 - 144) x max(t, 0.05) long.
    EXPECT_NEAR(first.barEnd, 72 + 936 * 0.05, 4);
    EXPECT_NEAR(last.barEnd, 72 + 936, 4);
    // The glow's brightest column is expected to travel from 324 to 756, within 54 px.
    EXPECT_NEAR(first.brightestColumn, 0.3 * 1080, 0.05 * 1080);
    EXPECT_NEAR(last.brightestColumn, 0.7 * 1080, 0.05 * 1080);
}

// One export of the sheet's standard request, checked from several sides.
TEST_F(StandardReel, IsA60FpsHevcReelWithTheFrameDesign)
{
    {
        SCOPED_TRACE("receipt");
        // std::get cannot throw here: SetUp already asserted file, which is set only for a
        // receipt.
        checkReceipt(std::get<ViralClipExportReceipt>(*result), file);
    }
    {
        SCOPED_TRACE("ffprobe");
        checkStream(file);
    }
    {
        SCOPED_TRACE("faststart");
        checkIndexInFront(file);
    }
    {
        SCOPED_TRACE("frames");
        checkFrames(file);
    }
}

// Each test gets its own QTemporaryDir, removed with its contents when the fixture is destroyed.
class SmallReels : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QUrl target(const char* name) const { return QUrl::fromLocalFile(dir.filePath(name)); }
};

TEST_F(SmallReels, HoldExactlyTheRequestedFrames)
{
    // Zero frames must still give a receipt. nb_read_frames is only probed for reels that have
    // frames.
    for (int frames : {0, 1, 2}) {
        SCOPED_TRACE(frames);
        // The same URL is reused, so the second and third rounds also replace the previous reel.
        const QUrl url = target("small.mp4");
        const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, 360, 640, 30, frames, url);
        const auto* r = std::get_if<ViralClipExportReceipt>(&result);
        ASSERT_TRUE(r) << errorDescription(result).toStdString();
        EXPECT_EQ(r->fileURL, url);
        EXPECT_EQ(r->frameCount, frames);
        EXPECT_EQ(r->durationSeconds(), frames / 30.0);
        if (frames > 0) {
            EXPECT_EQ(probe(url.toLocalFile(), "-show_entries stream=nb_read_frames")["nb_read_frames"],
                      std::to_string(frames));
        }
    }
    // One frame: t = 0, so the bar is at its 5 % floor. Two frames: the second is t = 1.
    exportVerticalReel({}, {}, kTeal, std::nullopt, 360, 640, 30, 1, target("one.mp4"));
    // At width 360 the bar is 360 - 144 = 216 long: 72 + 10.8 = 82.8 for one frame, 72 + 216 = 288
    // for the second of two.
    EXPECT_NEAR(read(decodedFrame(dir.filePath("one.mp4"), 0), 360, 640).barEnd, 72 + 216 * 0.05, 3);
    exportVerticalReel({}, {}, kTeal, std::nullopt, 360, 640, 30, 2, target("two.mp4"));
    EXPECT_NEAR(read(decodedFrame(dir.filePath("two.mp4"), 1), 360, 640).barEnd, 72 + 216, 3);
}

TEST_F(SmallReels, ReplaceAnExistingFile)
{
    // A non-video file at the target: afterwards it must probe as a 3-frame reel whose size
    // matches the receipt.
    QFile old(dir.filePath("taken.mp4"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(300000, 'x'));
    old.close();
    const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, 360, 640, 30, 3, target("taken.mp4"));
    ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result)) << errorDescription(result).toStdString();
    EXPECT_EQ(probe(dir.filePath("taken.mp4"), "-show_entries stream=nb_read_frames")["nb_read_frames"], "3");
    EXPECT_EQ(std::get<ViralClipExportReceipt>(result).fileSizeBytes, QFileInfo(dir.filePath("taken.mp4")).size());
}

TEST_F(SmallReels, ReplacedFileKeepsItsMode)
{
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        const QString path = dir.filePath("moded.mp4");
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier reel");
        old.close();
        // chmod after writing sets the exact mode regardless of the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, 64, 64, 30, 1, target("moded.mp4"));
        ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result)) << errorDescription(result).toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 07777 compares the permission, setuid, setgid and sticky bits and ignores the
        // file-type bits.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}

// An export that was killed leaves its part file; the next export of the same target removes
// it, and nothing else.
TEST_F(SmallReels, NextExportRemovesPartFilesAKilledExportLeft)
{
    // A pid that is certainly gone: a child that has exited and been reaped.
    const pid_t gone = ::fork();
    // The child exits at once, and waitpid reaps it, so no running process holds that pid unless
    // it is reused.
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const QString dead = QString::number(gone);
    // The parent of the test process stays alive while the test runs, so its pid stands for a
    // writer that is still working.
    const QString alive = QString::number(::getppid());
    const auto make = [&](const QString& name, bool old) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("partial");
        f.close();
        if (old) {  // written well before this process started
            // Sets access and modification times a day back, before this process started.
            const timeval times[2] = {{::time(nullptr) - 86400, 0}, {::time(nullptr) - 86400, 0}};
            EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
        }
        return path;
    };
    // The only name that is dead-pid, old and has a six-character suffix. Each kept name differs
    // in exactly one respect.
    const QString stale = make(".cut.mp4.korvana-part-" + dead + "-aB3xYz", true);
    const QStringList kept = {
        make(".cut.mp4.korvana-part-" + alive + "-aB3xYz", true),  // its writer still runs
        make(".cut.mp4.korvana-part-" + dead + "-q1w2e3", false),  // written after this process began
        make(".cut.mp4.korvana-part-" + dead + "-toolongname", true),
        make(".cut.mp4.backup", true),                             // not ours
        make(".other.mp4.korvana-part-" + dead + "-aB3xYz", true), // another target's
        make("cut.mp4.korvana-part-" + dead + "-aB3xYz", true),
    };
    // The export targets cut.mp4, so its part files are the ".cut.mp4.korvana-part-" names above.
    const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, 64, 64, 30, 1, target("cut.mp4"));
    ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result)) << errorDescription(result).toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The export's own part file is gone too: only what was there before, plus the reel.
    const QStringList parts = QDir(dir.path()).entryList({".cut.mp4.korvana-part-*"}, QDir::Files | QDir::Hidden);
    // The pattern matches the three kept part files. Three entries mean both the stale one and the
    // export's own part file are gone.
    EXPECT_EQ(parts.size(), 3) << parts.join(' ').toStdString();
}

TEST_F(SmallReels, WriterThatCannotBeSetUpIsReportedAndTouchesNothing)
{
    // What is at the target before the export must be there, unchanged, after it fails.
    const QString precious = dir.filePath("precious.txt");
    const QString fifo = dir.filePath("fifo");
    const QString dangling = dir.filePath("dangling.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device node of our own (root may make one), never a system one: an export that wrongly
    // replaced it must not break the machine.
    const QString device = dir.filePath("full");
    // mknod usually needs privilege; without it the device case is skipped.
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    // The link points into a folder that does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere/x.mp4"), dangling));
    const auto writePrecious = [&] {
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data\n");
    };
    struct Case {
        const char* what;
        QUrl url;
        int width, height, fps, frames;
    };
    // The first four cases are bad targets. The last three pair bad parameters with a regular file
    // that must survive.
    const Case cases[] = {
        {"missing folder", QUrl::fromLocalFile(dir.filePath("no/such/folder/reel.mp4")), 360, 640, 30, 2},
        {"a folder, not a file", QUrl::fromLocalFile(dir.path()), 360, 640, 30, 2},
        {"a FIFO, not a file", QUrl::fromLocalFile(fifo), 360, 640, 30, 2},
        {"a link to nothing", QUrl::fromLocalFile(dangling), 360, 640, 30, 2},
        {"odd width", QUrl::fromLocalFile(precious), 361, 640, 30, 2},
        {"no frame rate", QUrl::fromLocalFile(precious), 360, 640, 0, 2},
        {"negative frame count", QUrl::fromLocalFile(precious), 360, 640, 30, -1},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (haveDevice)
        all.push_back({"a device, not a file", QUrl::fromLocalFile(device), 360, 640, 30, 2});
    for (const auto& c : all) {
        SCOPED_TRACE(c.what);
        // Rewritten each round, so a change is caught by the case that made it.
        writePrecious();
        const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, c.width, c.height, c.fps, c.frames, c.url);
        // Each case must give writerCreationFailed, compared through the defaulted ==.
        EXPECT_EQ(result, ViralClipExportResult(KorvanaViralClipError::writerCreationFailed()));
        EXPECT_EQ(errorDescription(result), "Could not initialize hardware video writer.");
        QFile f(precious);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "data\n");
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // Nothing else was left in the folder.
    QStringList expected{"dangling.mp4", "fifo", "precious.txt"};
    if (haveDevice)
        expected.insert(2, "full");
    // entryList sorts by name, so "full" goes between "fifo" and "precious.txt". Hidden is
    // included, so a leftover part file would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              expected);
}

TEST_F(SmallReels, ALinkKeepsPointingAtTheReplacedReel)
{
    QFile old(dir.filePath("real.mp4"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // link.mp4 points at real.mp4. Probing through the link after the export must find the
    // one-frame reel, and the link must still be a link.
    ASSERT_TRUE(QFile::link(dir.filePath("real.mp4"), dir.filePath("link.mp4")));
    const auto result = exportVerticalReel({}, {}, kTeal, std::nullopt, 360, 640, 30, 1, target("link.mp4"));
    ASSERT_TRUE(std::holds_alternative<ViralClipExportReceipt>(result)) << errorDescription(result).toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath("link.mp4")).isSymLink());
    EXPECT_EQ(probe(dir.filePath("link.mp4"), "-show_entries stream=nb_read_frames")["nb_read_frames"], "1");
}

TEST(ReelSummaryLine, WritesSizeAndTimeWithAPointInAnyLocale)
{
    // German uses a decimal comma; the summary must keep the point regardless.
    korvana::testing::GermanLocale german;
    ASSERT_TRUE(german.ok()) << german.missing();
    struct Case { std::int64_t bytes; double seconds; const char* line; };
    // 831,488 / 1024 = 812.0. 2,560 / 1024 = 2.5, which rounds to 2. 1,234,567,890 / 1024 =
    // 1,205,632.7, which rounds to 1205633.
    const Case cases[] = {
        {831'488, 1.37, "1080x1920 · 60 fps HEVC · 812 KB (1.37s)"},
        {2'560, 1.125, "1080x1920 · 60 fps HEVC · 2 KB (1.12s)"},  // ties round to even, as printf does
        {1'234'567'890, 12.0, "1080x1920 · 60 fps HEVC · 1205633 KB (12.00s)"},  // no digit grouping
    };
    for (const auto& c : cases) {
        ViralClipExportReceipt r;
        r.width = 1080;
        r.height = 1920;
        r.fps = 60;
        r.fileSizeBytes = c.bytes;
        r.encodeSeconds = c.seconds;
        r.codecName = QStringLiteral("HEVC");
        EXPECT_EQ(reelSummaryLine(r), QString::fromUtf8(c.line));
    }
}

TEST(KorvanaViralClipError, DescriptionsAreTheUserFacingTexts)
{
    EXPECT_EQ(KorvanaViralClipError::finishFailed("disk full").description(), "Video finalization failed: disk full");
    EXPECT_EQ(KorvanaViralClipError::pixelBufferPoolMissing().description(),
              "Could not allocate hardware pixel buffer pool.");
}

TEST_F(SmallReels, CancellationLeavesTheOldFileAndRemovesThePartialOne)
{
    const QUrl url = target("long.mp4");
    {
        QFile old(url.toLocalFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's earlier reel");
    }
    const auto partial = [&]() -> QString {
        // The part file is hidden beside the target, its name starting with ".long.mp4.".
        const auto names = QDir(dir.path()).entryList({".long.mp4.*"}, QDir::Files | QDir::Hidden);
        return names.isEmpty() ? QString() : dir.filePath(names.front());
    };
    std::stop_source stop;
    // At 30 fps a million frames is over nine hours of video, so the export is still running when
    // the stop arrives.
    auto future = KorvanaViralClipExporter::exportVerticalReelAsync({}, {}, kTeal, std::nullopt, 360, 640, 30, 1000000,
                                                                    url, stop.get_token());
    // Wait until encoded data reaches the file beside the target (or the export ends, which
    // fails below), then cancel.
    while ((partial().isEmpty() || QFileInfo(partial()).size() < 100000) && !future.isFinished())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(partial().isEmpty());
    // Had the export already finished, the stop would test nothing.
    ASSERT_FALSE(future.isFinished());
    stop.request_stop();
    future.waitForFinished();
    EXPECT_EQ(future.result(), ViralClipExportResult(KorvanaCancellationError{}));
    QFile old(url.toLocalFile());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's earlier reel");
    // An empty path means no part file is left in the folder.
    EXPECT_EQ(partial(), QString());
}

}  // namespace
}  // namespace korvana
