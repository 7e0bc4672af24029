// SPDX-License-Identifier: GPL-3.0-or-later
//
// BakedTextureData: texture data for Qt Quick 3D over one baked RGBA map (8 bits per channel,
// rows top to bottom, opaque), so baked maps reach the GPU without an image file in between.
// ProceduralWeatheringBaker::makeTextureData checks the bytes and makes one.
//
//   auto set = ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 128, 4301);
//   QQuick3DTextureData* data = ProceduralWeatheringBaker::makeTextureData(set.albedoRGBA, 128, texture);
//   texture->setProperty("textureData", QVariant::fromValue(data));
#pragma once

#include <QtQuick3D/QQuick3DTextureData>

#include <cstdint>
#include <vector>

namespace korvana {

class BakedTextureData : public QQuick3DTextureData {
    Q_OBJECT

public:
    // rgba must hold 4 x dimension x dimension bytes (see makeTextureData).
    BakedTextureData(const std::vector<std::uint8_t>& rgba, int dimension, QQuick3DObject* parent = nullptr);
};

namespace ProceduralWeatheringBaker {

// A dimension x dimension RGBA8 texture over a copy of the bytes, owned by parent; nullptr
// when the dimension is not positive or the byte count does not match it.
BakedTextureData* makeTextureData(const std::vector<std::uint8_t>& rgba, std::int64_t dimension,
                                  QQuick3DObject* parent = nullptr);

}  // namespace ProceduralWeatheringBaker

}  // namespace korvana
