// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the frames of the showcase reel as raw BGRA to a file and prints the libx265 settings
// the exporter uses, so that reel_export_bench.py can have the ffmpeg tool encode the very same
// frames the same way.
#include "reel/hevc_mp4_writer.h"
#include "reel/reel_frame_painter.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: reel_frames_dump OUT.bgra WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), frames = std::atoi(argv[4]);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || w <= 0 || h <= 0 || frames <= 0)
        return 1;
    std::vector<std::uint8_t> frame(std::size_t(w) * 4 * h);
    const korvana::ReelFramePainter painter({w, h, {0.08, 0.88, 0.78}, nullptr});
    for (int i = 0; i < frames; ++i) {
        painter.paint(frame.data(), w * 4, double(i) / double(std::max(frames, 2) - 1));
        std::fwrite(frame.data(), 1, frame.size(), out);
    }
    std::fclose(out);
    std::printf("%s\n%s\n", korvana::x265PresetName().c_str(), korvana::x265Parameters(60).c_str());
    return 0;
}
