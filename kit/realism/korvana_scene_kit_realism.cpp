// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/korvana_scene_kit_realism.h"

#include "realism/baked_texture_data.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQuick3D/QQuick3DObject>

#include <algorithm>
#include <cmath>

namespace korvana::KorvanaSceneKitRealism {

namespace {

// Qt Quick 3D's materials, textures and lights are QML types without public C++ classes; they
// are made from these small components and configured through their properties.
constexpr const char* kMaterialQml = "import QtQuick3D\nPrincipledMaterial { lighting: PrincipledMaterial.FragmentLighting }\n";
constexpr const char* kTextureQml = "import QtQuick3D\nTexture { generateMipmaps: true; mipFilter: Texture.Linear }\n";
constexpr const char* kBounceLightQml =
    "import QtQuick\n"
    "import QtQuick3D\n"
    "DirectionalLight {\n"
    "    property color fillColor: \"black\"\n"
    "    property real fillIntensity: 0\n"
    "    color: \"black\"\n"
    "    brightness: 1\n"
    "    castsShadow: false\n"
    "}\n";

// Creates one object from inline QML with its QObject parent set before it completes, so the
// engine never treats it as garbage. nullptr (and nothing leaked) when the type is missing.
QQuick3DObject* create(QQmlEngine& engine, const char* qml, QObject* parent)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    if (!component.isReady())
        return nullptr;
    QObject* object = component.beginCreate(engine.rootContext());
    auto* item = qobject_cast<QQuick3DObject*>(object);
    if (!item) {
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    if (parent)
        item->setParent(parent);
    component.completeCreate();
    return item;
}

// The engine that made the root or one of its QObject parents; a View3D's own scene root is made
// in C++ without a parent, but the nodes declared in the view are made by the engine.
QQmlEngine* engineFor(QQuick3DObject* root)
{
    for (QObject* o = root; o; o = o->parent()) {
        if (QQmlEngine* engine = qmlEngine(o))
            return engine;
    }
    for (QQuick3DObject* child : root->childItems()) {
        if (QQmlEngine* engine = qmlEngine(child))
            return engine;
    }
    return nullptr;
}

// One texture over one baked map, or nothing when the map is unusable.
QQuick3DObject* makeMapTexture(QQmlEngine& engine, const std::vector<std::uint8_t>& rgba, std::int64_t dimension,
                               QQuick3DObject* material)
{
    BakedTextureData* data = ProceduralWeatheringBaker::makeTextureData(rgba, dimension);
    if (!data)
        return nullptr;
    QQuick3DObject* texture = create(engine, kTextureQml, material);
    if (!texture) {
        delete data;
        return nullptr;
    }
    data->setParent(texture);
    data->setParentItem(texture);
    if (!texture->setProperty("textureData", QVariant::fromValue<QQuick3DTextureData*>(data))) {
        delete texture;
        return nullptr;
    }
    return texture;
}

float srgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : static_cast<float>(std::pow((c + 0.055) / 1.055, 2.4));
}

float linearToSrgb(float c)
{
    return c <= 0.0031308f ? c * 12.92f : static_cast<float>(1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

}  // namespace

float weatheredMetalness(WeatheringMaterialPreset preset)
{
    switch (preset) {
    case WeatheringMaterialPreset::brushedTitanium:
    case WeatheringMaterialPreset::carbonFiberWeave:
        return 0.72f;
    default:
        return 0.08f;
    }
}

QQuick3DObject* makeWeatheredMaterial(QQmlEngine& engine, WeatheringMaterialPreset preset, std::int64_t dimension,
                                      QObject* owner)
{
    QQuick3DObject* material = create(engine, kMaterialQml, owner);
    if (!material)
        return nullptr;
    const BakedPBRTextureSet set = ProceduralWeatheringBaker::bake(preset, dimension, weatheringSeed);
    const auto attach = [&](const char* property, const std::vector<std::uint8_t>& rgba) {
        QQuick3DObject* texture = makeMapTexture(engine, rgba, set.dimension, material);
        if (!texture)
            return false;
        texture->setParentItem(material);
        if (material->setProperty(property, QVariant::fromValue<QObject*>(texture)))
            return true;
        delete texture;
        return false;
    };
    attach("baseColorMap", set.albedoRGBA);
    if (attach("normalMap", set.normalRGBA))
        material->setProperty("normalStrength", weatheredNormalStrength);
    // The roughness value scales the map, so the map alone decides when it is there.
    if (attach("roughnessMap", set.roughnessRGBA))
        material->setProperty("roughness", 1.0f);
    material->setProperty("metalness", weatheredMetalness(preset));
    return material;
}

QColor bounceLightAmbientColor(const Float3& fill, double intensity)
{
    const float scale = static_cast<float>(std::max(0.0, intensity) / 1000.0);
    const auto channel = [&](float c) {
        return std::clamp(linearToSrgb(srgbToLinear(std::clamp(c, 0.0f, 1.0f)) * scale), 0.0f, 1.0f);
    };
    return QColor::fromRgbF(channel(fill.x), channel(fill.y), channel(fill.z));
}

QQuick3DObject* attachNeuralRadianceBounceLight(QQuick3DObject* sceneRoot, const Float3& warmEmitter,
                                                const Float3& warmColor, const Float3& coolSkyColor, double intensity,
                                                QQmlEngine* engine)
{
    if (!sceneRoot)
        return nullptr;
    if (!engine)
        engine = engineFor(sceneRoot);
    if (!engine)
        return nullptr;

    const Float3 fill = KorvanaNeuralRadianceCache::computeSceneBounceFill(warmEmitter, warmColor, coolSkyColor,
                                                                          {0.0f, 1.4f, 0.0f});

    for (QQuick3DObject* child : sceneRoot->childItems()) {
        if (child->objectName() == QLatin1String(bounceLightName)) {
            child->setParentItem(nullptr);
            child->deleteLater();
        }
    }

    QQuick3DObject* light = create(*engine, kBounceLightQml, sceneRoot);
    if (!light)
        return nullptr;
    light->setObjectName(QLatin1String(bounceLightName));
    light->setProperty("fillColor", QColor::fromRgbF(fill.x, fill.y, fill.z));
    light->setProperty("fillIntensity", intensity);
    light->setProperty("ambientColor", bounceLightAmbientColor(fill, intensity));
    light->setParentItem(sceneRoot);
    return light;
}

}  // namespace korvana::KorvanaSceneKitRealism
