// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/baked_texture_data.h"

#include "realism/procedural_weathering_baker.h"

#include <QByteArray>
#include <QSize>

namespace korvana {

BakedTextureData::BakedTextureData(const std::vector<std::uint8_t>& rgba, int dimension, QQuick3DObject* parent)
    : QQuick3DTextureData(parent)
{
    setSize(QSize(dimension, dimension));
    setFormat(RGBA8);
    setHasTransparency(false);
    setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.data()), static_cast<qsizetype>(rgba.size())));
}

namespace ProceduralWeatheringBaker {

BakedTextureData* makeTextureData(const std::vector<std::uint8_t>& rgba, std::int64_t dimension, QQuick3DObject* parent)
{
    if (dimension < 1 || dimension > maxDimension)
        return nullptr;
    if (rgba.size() != static_cast<size_t>(4 * dimension * dimension))
        return nullptr;
    return new BakedTextureData(rgba, static_cast<int>(dimension), parent);
}

}  // namespace ProceduralWeatheringBaker

}  // namespace korvana
