// SPDX-License-Identifier: GPL-3.0-or-later
// korvana reel export: renders the showcase reel like the reel sheet does.
#include "command.h"

#include "reel/korvana_viral_clip_exporter.h"

#include <QFileInfo>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: korvana reel export [-o FILE] [--size WxH] [--fps N] [--frames N]\n"
    "Renders the 9:16 showcase reel (default 1080x1920, 60 fps, 90 frames) to FILE, or to a new\n"
    "Korvana_Reel_XXXXXXXX.mp4 in the temporary directory, then prints the summary line and the path.\n";

bool parseInt(const std::string& text, long long& value)
{
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

int usageError(const char* why)
{
    std::fprintf(stderr, "korvana reel: %s\n%s", why, kUsage);
    return 2;
}

int runReel(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty() || args[0] != "export")
        return usageError("expected 'export'");
    std::optional<QUrl> output;
    long long width = 1080, height = 1920, fps = 60, frames = 90;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size())
            return usageError(("missing value after " + a).c_str());
        const std::string& v = args[++i];
        if (a == "-o") {
            output = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(v)).absoluteFilePath());
        } else if (a == "--size") {
            const auto x = v.find('x');
            if (x == std::string::npos || !parseInt(v.substr(0, x), width) || !parseInt(v.substr(x + 1), height))
                return usageError("--size wants WIDTHxHEIGHT");
        } else if (a == "--fps") {
            if (!parseInt(v, fps))
                return usageError("--fps wants a number");
        } else if (a == "--frames") {
            if (!parseInt(v, frames))
                return usageError("--frames wants a number");
        } else {
            return usageError(("unknown option " + a).c_str());
        }
    }
    const auto result = korvana::KorvanaViralClipExporter::exportVerticalReel(
        QStringLiteral("Sonvara Pro"), QStringLiteral("1080×1920 60fps Showcase"), {0.08, 0.88, 0.78}, std::nullopt,
        width, height, fps, frames, output);
    if (const auto* receipt = std::get_if<korvana::ViralClipExportReceipt>(&result)) {
        std::printf("%s\n%s\n", korvana::reelSummaryLine(*receipt).toUtf8().constData(),
                    receipt->fileURL.toLocalFile().toUtf8().constData());
        return 0;
    }
    std::fprintf(stderr, "%s\n", korvana::errorDescription(result).toUtf8().constData());
    return 1;
}

}  // namespace

KORVANA_COMMAND(reel, "reel export [-o FILE] [--size WxH] [--fps N] [--frames N]",
                "render the 9:16 HEVC showcase reel", runReel);
