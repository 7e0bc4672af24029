// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaSceneKitRealism: two helpers a Qt Quick 3D scene calls once while it is built.
//
// - makeWeatheredMaterial bakes colour, normal and roughness maps for a preset and returns a new
//   PrincipledMaterial using them (normal strength 0.85, metalness by preset). Its baseColor
//   stays white and multiplies the colour map, so a caller can tint it.
// - attachNeuralRadianceBounceLight learns a fill colour from a warm emitter and a sky colour
//   with the neural radiance cache and puts one ambient fill light named "kvNeuralBounceGI"
//   directly under the scene root, replacing an earlier one.
//
// Both create Qt Quick 3D objects through the QML engine, so they need the engine that runs the
// scene (from QML, use the KorvanaSceneKitRealism singleton of Korvana.Realism instead).
//
//   QObject* wall = KorvanaSceneKitRealism::makeWeatheredMaterial(
//       engine, WeatheringMaterialPreset::carbonFiberWeave, 128, sceneRoot);
//   wall->setProperty("baseColor", QColor::fromRgbF(0.24f, 0.26f, 0.32f));
//   KorvanaSceneKitRealism::attachNeuralRadianceBounceLight(
//       sceneRoot, {0, 1.5f, -2.9f}, {0.32f, 0.64f, 1.0f}, {0.18f, 0.24f, 0.38f}, 240.0);
#pragma once

#include "radiance/korvana_neural_radiance_cache.h"
#include "realism/procedural_weathering_baker.h"

#include <QColor>

#include <cstdint>

class QObject;
class QQmlEngine;
class QQuick3DObject;

namespace korvana::KorvanaSceneKitRealism {

inline constexpr const char* bounceLightName = "kvNeuralBounceGI";
inline constexpr std::uint64_t weatheringSeed = 4301;
inline constexpr float weatheredNormalStrength = 0.85f;

// 0.72 for the metals (brushed titanium, carbon fibre), 0.08 for the rest.
float weatheredMetalness(WeatheringMaterialPreset preset);

// A new PrincipledMaterial (QObject child of owner, if given, and owned by C++) whose maps were
// baked with weatheringSeed. A map that cannot become a texture is left off; nullptr only if the
// engine cannot create Qt Quick 3D objects at all.
QQuick3DObject* makeWeatheredMaterial(QQmlEngine& engine, WeatheringMaterialPreset preset, std::int64_t dimension,
                                      QObject* owner = nullptr);

// The ambientColor a fill of the given colour and intensity needs: the light's colour counts as
// sRGB and is scaled by intensity / 1000 in linear light, as for every light of the room; Qt
// converts ambientColor back from sRGB and does not scale it by brightness.
QColor bounceLightAmbientColor(const Float3& fill, double intensity);

// Trains the fill colour (computeSceneBounceFill at the sample point (0, 1.4, 0)), removes a
// direct child of sceneRoot named bounceLightName, and adds a new one: a light that casts no
// direct light (black, brightness 1, no shadows) and lights everything with ambientColor. The
// light also carries fillColor (the learned colour) and fillIntensity (the given intensity).
// The engine is the one given, else the one that created sceneRoot, one of its QObject parents
// or one of its children. Returns the new light, or nullptr when there is no root or no engine.
QQuick3DObject* attachNeuralRadianceBounceLight(QQuick3DObject* sceneRoot, const Float3& warmEmitter,
                                                const Float3& warmColor, const Float3& coolSkyColor, double intensity,
                                                QQmlEngine* engine = nullptr);

}  // namespace korvana::KorvanaSceneKitRealism
