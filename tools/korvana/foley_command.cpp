// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana foley: writes a take of a foley cue as a WAVE file, dry (bit for bit as synthesised)
// or rendered offline through the engine's audio graph in an acoustic space, and prints the
// synthesis report.
#include "command.h"

#include "foley/foley_graph.h"
#include "foley/foley_synthesis.h"
#include "foley/foley_wav.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace korvana;

constexpr const char* kUsage =
    "usage: korvana foley render CUE [--take K] [--space SPACE | --dry] [--tail SECONDS] -o FILE.wav\n"
    "       korvana foley report\n"
    "\n"
    "render writes take K (0-3, default 0) of CUE as a 44,100 Hz stereo 32-bit float WAVE file:\n"
    "dry (the default) exactly as synthesised, or with --space played through the low-pass and\n"
    "reverb of that acoustic space, followed by --tail seconds (default 1) of reverb tail.\n"
    "\n"
    "cues:   softCloseLatch hydraulicDoor timberStep rainRoof steelHawserCreak watchEscapement\n"
    "        subBassThump uiGlassConfirm\n"
    "spaces: outdoorOpen studioIndoor muffledInterior concertArena\n";

int usageError(const std::string& message)
{
    std::fprintf(stderr, "korvana foley: %s\n\n%s", message.c_str(), kUsage);
    return 2;
}

int runReport()
{
    FoleyPools pools;
    const SoundFab3SynthesisReport r = synthesizeFoleyPools(pools);
    std::printf("poolCount: %" PRId64 "\n", r.poolCount);
    std::printf("buffersPerPool: %" PRId64 "\n", r.buffersPerPool);
    std::printf("totalBuffers: %" PRId64 "\n", r.totalBuffers);
    std::printf("maxPeakAmplitude: %.9g\n", double(r.maxPeakAmplitude));
    std::printf("hasNaNOrClip: %s\n", r.hasNaNOrClip ? "true" : "false");
    std::printf("roundRobinVarianceNonZero: %s\n", r.roundRobinVarianceNonZero ? "true" : "false");
    std::printf("sampleDigest: %016" PRIx64 "\n", foleySampleDigest(pools));
    return 0;
}

int runRender(const cli::Args& args)
{
    std::optional<SoundFab3FoleyCue> cue;
    std::optional<SoundFabAcousticSpace> space;
    bool dry = false;
    int take = 0;
    double tail = 1.0;
    std::string output;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--take" && hasValue) {
            const std::string v = args[++i];
            if (v.size() != 1 || v[0] < '0' || v[0] > '3')
                return usageError("--take must be 0, 1, 2 or 3");
            take = v[0] - '0';
        } else if (a == "--space" && hasValue) {
            space = acousticSpaceFromRawValue(args[++i]);
            if (!space)
                return usageError("unknown acoustic space '" + args[i] + "'");
        } else if (a == "--dry") {
            dry = true;
        } else if (a == "--tail" && hasValue) {
            try {
                size_t used = 0;
                tail = std::stod(args[++i], &used);
                if (used != args[i].size() || !(tail >= 0.0 && tail <= 60.0))
                    throw std::invalid_argument("range");
            } catch (const std::exception&) {
                return usageError("--tail takes seconds from 0 to 60");
            }
        } else if (a == "-o" && hasValue) {
            output = args[++i];
        } else if (!cue && !a.empty() && a[0] != '-') {
            cue = foleyCueFromRawValue(a);
            if (!cue)
                return usageError("unknown cue '" + a + "'");
        } else {
            return usageError("unexpected argument '" + a + "'");
        }
    }
    if (!cue)
        return usageError("which cue?");
    if (output.empty())
        return usageError("-o FILE.wav is required");
    if (dry && space)
        return usageError("--dry and --space exclude each other");

    auto synthesized = synthesizeFoleyTake(*cue, take);
    if (!synthesized) {
        std::fprintf(stderr, "korvana foley: out of memory\n");
        return 1;
    }
    std::vector<float> left = synthesized->left, right = synthesized->right;
    if (space) {
        FoleyGraph graph(lowPassHz(*space), reverbWetDryPercent(*space), kFoleySampleRate);
        graph.schedule(synthesized->left.data(), synthesized->right.data(), synthesized->frameCount());
        const size_t frames = size_t(synthesized->frameCount()) + size_t(tail * kFoleySampleRate);
        std::vector<float> interleaved(2 * frames);
        graph.render(interleaved.data(), frames);
        left.resize(frames);
        right.resize(frames);
        for (size_t i = 0; i < frames; ++i) {
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
    }
    const std::string bytes = encodeFloatWav(left, right, int(kFoleySampleRate));
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "korvana foley: cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("%s take %d%s%s: %zu frames -> %s\n", std::string(rawValue(*cue)).c_str(), take,
                space ? " in " : " (dry)", space ? std::string(rawValue(*space)).c_str() : "", left.size(),
                output.c_str());
    return 0;
}

int runFoley(const cli::Args& args)
{
    if (cli::wantsHelp(args)) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (args.empty())
        return usageError("render or report?");
    if (args[0] == "report") {
        if (args.size() > 1)
            return usageError("report takes no arguments");
        return runReport();
    }
    if (args[0] == "render")
        return runRender(args);
    return usageError("unknown subcommand '" + args[0] + "'");
}

}  // namespace

KORVANA_COMMAND(foley, "foley render CUE [--take K] [--space S|--dry] -o F.wav | report",
                "synthesised foley takes as WAVE files; the synthesis report", runFoley);
