// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana bake: writes the colour, normal and roughness maps of a weathering preset as PNG files.
#include "command.h"

#include "realism/procedural_weathering_baker.h"

#include <QDir>
#include <QImage>

#include <charconv>
#include <cstdio>
#include <string>

namespace {

template <typename T>
bool parseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

int usage()
{
    std::fprintf(stderr, "usage: korvana bake PRESET [--dimension N] [--seed S] [--out DIR]\npresets:");
    for (const auto preset : korvana::allWeatheringPresets())
        std::fprintf(stderr, " %s", std::string(korvana::rawValue(preset)).c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

int runBake(const korvana::cli::Args& args)
{
    if (korvana::cli::wantsHelp(args) || args.empty())
        return usage();
    const auto preset = korvana::weatheringPresetFromRawValue(args[0]);
    if (!preset) {
        std::fprintf(stderr, "korvana bake: unknown preset '%s'\n", args[0].c_str());
        return usage();
    }
    std::int64_t dimension = 128;
    std::uint64_t seed = 4301;
    QString outDir = QStringLiteral(".");
    for (size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        const std::string& value = args[i + 1];
        if (args[i] == "--dimension") {
            if (!parseNumber(value, dimension) || dimension < 1 ||
                dimension > korvana::ProceduralWeatheringBaker::maxDimension) {
                std::fprintf(stderr, "korvana bake: dimension must be 1 to %lld\n",
                             static_cast<long long>(korvana::ProceduralWeatheringBaker::maxDimension));
                return 2;
            }
        } else if (args[i] == "--seed") {
            if (!parseNumber(value, seed))
                return usage();
        } else if (args[i] == "--out") {
            outDir = QString::fromStdString(value);
        } else {
            return usage();
        }
    }

    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "korvana bake: cannot create the folder %s\n", qPrintable(outDir));
        return 1;
    }
    const auto set = korvana::ProceduralWeatheringBaker::bake(*preset, dimension, seed);
    const QString base = QString::fromLatin1(korvana::rawValue(*preset).data(),
                                             static_cast<qsizetype>(korvana::rawValue(*preset).size()));
    const struct {
        const char* suffix;
        const std::vector<std::uint8_t>& rgba;
    } maps[] = {{"albedo", set.albedoRGBA}, {"normal", set.normalRGBA}, {"roughness", set.roughnessRGBA}};
    const int n = static_cast<int>(set.dimension);
    for (const auto& map : maps) {
        const QImage image(map.rgba.data(), n, n, 4 * n, QImage::Format_RGBA8888);
        const QString path = QDir(outDir).filePath(base + QLatin1Char('_') + QLatin1String(map.suffix) + ".png");
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "korvana bake: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}

}  // namespace

KORVANA_COMMAND(bake, "bake PRESET [--dimension N] [--seed S] [--out DIR]",
                "write a weathering preset's colour, normal and roughness maps as PNG", runBake);
