// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/korvana_scene_kit_realism.h"

#include "core/testing/qt_application.h"
#include "realism/baked_texture_data.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QVector3D>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuick3D/QQuick3DObject>

#include <memory>

Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)

namespace korvana {
namespace {

namespace R = KorvanaSceneKitRealism;

class SceneKitRealism : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        korvana::testing::qtApplication<QGuiApplication>();
    }

    std::unique_ptr<QQuick3DObject> makeRoot()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick3D\nNode { Node { objectName: \"floor\" } }\n", QUrl());
        auto* root = qobject_cast<QQuick3DObject*>(component.create());
        EXPECT_TRUE(root) << component.errorString().toStdString();
        return std::unique_ptr<QQuick3DObject>(root);
    }

    QQmlEngine m_engine;
};

const QByteArray& textureBytes(QObject* material, const char* map)
{
    static const QByteArray none;
    auto* texture = material->property(map).value<QObject*>();
    if (!texture)
        return none;
    auto* data = texture->property("textureData").value<QQuick3DTextureData*>();
    if (!data)
        return none;
    static QByteArray bytes;
    bytes = data->textureData();
    return bytes;
}

QByteArray asBytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

TEST_F(SceneKitRealism, WeatheredMaterialCarriesTheBakedMapsAndPresetSettings)
{
    const auto baked = ProceduralWeatheringBaker::bake(WeatheringMaterialPreset::carbonFiberWeave, 128, 4301);
    QObject owner;
    QQuick3DObject* material = R::makeWeatheredMaterial(m_engine, WeatheringMaterialPreset::carbonFiberWeave, 128, &owner);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->parent(), &owner);
    EXPECT_TRUE(material->inherits("QQuick3DPrincipledMaterial"));
    EXPECT_FLOAT_EQ(material->property("metalness").toFloat(), 0.72f);
    EXPECT_FLOAT_EQ(material->property("normalStrength").toFloat(), 0.85f);
    EXPECT_FLOAT_EQ(material->property("roughness").toFloat(), 1.0f);
    EXPECT_EQ(textureBytes(material, "baseColorMap"), asBytes(baked.albedoRGBA));
    EXPECT_EQ(textureBytes(material, "normalMap"), asBytes(baked.normalRGBA));
    EXPECT_EQ(textureBytes(material, "roughnessMap"), asBytes(baked.roughnessRGBA));
    auto* data = material->property("baseColorMap").value<QObject*>()->property("textureData").value<QQuick3DTextureData*>();
    EXPECT_EQ(data->size(), QSize(128, 128));
    EXPECT_EQ(data->format(), QQuick3DTextureData::RGBA8);

    // Two calls bake two independent materials.
    QQuick3DObject* second = R::makeWeatheredMaterial(m_engine, WeatheringMaterialPreset::carbonFiberWeave, 128, &owner);
    EXPECT_NE(second, material);
    EXPECT_NE(second->property("baseColorMap").value<QObject*>(), material->property("baseColorMap").value<QObject*>());
}

TEST_F(SceneKitRealism, MetalnessByPresetAndMissingMapsLeftOff)
{
    QObject owner;
    for (const auto preset : allWeatheringPresets()) {
        QQuick3DObject* material = R::makeWeatheredMaterial(m_engine, preset, 16, &owner);
        ASSERT_TRUE(material);
        const bool metal = preset == WeatheringMaterialPreset::brushedTitanium ||
                           preset == WeatheringMaterialPreset::carbonFiberWeave;
        EXPECT_FLOAT_EQ(material->property("metalness").toFloat(), metal ? 0.72f : 0.08f) << rawValue(preset);
    }
    // A dimension that bakes nothing still gives a material, without maps but with its metalness.
    QQuick3DObject* bare = R::makeWeatheredMaterial(m_engine, WeatheringMaterialPreset::pouredConcrete, 0, &owner);
    ASSERT_TRUE(bare);
    for (const char* map : {"baseColorMap", "normalMap", "roughnessMap"})
        EXPECT_EQ(bare->property(map).value<QObject*>(), nullptr) << map;
    EXPECT_FLOAT_EQ(bare->property("metalness").toFloat(), 0.08f);
    EXPECT_EQ(ProceduralWeatheringBaker::makeTextureData({1, 2, 3}, 1), nullptr);
}

int bounceLights(QQuick3DObject* root)
{
    int count = 0;
    for (QQuick3DObject* child : root->childItems())
        count += child->objectName() == QLatin1String(R::bounceLightName);
    return count;
}

TEST_F(SceneKitRealism, SecondAttachReplacesTheBounceLight)
{
    auto root = makeRoot();
    ASSERT_TRUE(root);
    const Float3 emitter{0.0f, 1.5f, -2.9f};
    const Float3 warm{0.32f, 0.64f, 1.0f};
    const Float3 sky{0.18f, 0.24f, 0.38f};

    QQuick3DObject* first = R::attachNeuralRadianceBounceLight(root.get(), emitter, warm, sky, 240.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parentItem(), root.get());
    EXPECT_TRUE(first->inherits("QQuick3DDirectionalLight"));
    const QColor fill = first->property("fillColor").value<QColor>();
    EXPECT_NEAR(fill.redF(), 0.158, 0.001);
    EXPECT_NEAR(fill.greenF(), 0.218, 0.001);
    EXPECT_NEAR(fill.blueF(), 0.401, 0.001);
    const Float3 learned = KorvanaNeuralRadianceCache::computeSceneBounceFill(emitter, warm, sky, {0.0f, 1.4f, 0.0f});
    EXPECT_EQ(first->property("ambientColor").value<QColor>(), R::bounceLightAmbientColor(learned, 240.0));
    EXPECT_EQ(first->property("color").value<QColor>(), QColor(Qt::black));
    EXPECT_GT(first->property("brightness").toFloat(), 0.0f);

    const Float3 warmRed{1.0f, 0.2f, 0.1f};
    const Float3 expected = KorvanaNeuralRadianceCache::computeSceneBounceFill(emitter, warmRed, sky, {0.0f, 1.4f, 0.0f});
    QQuick3DObject* second = R::attachNeuralRadianceBounceLight(root.get(), emitter, warmRed, sky, 500.0);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(bounceLights(root.get()), 1);
    EXPECT_EQ(root->childItems().size(), 2);  // the floor and the new light
    EXPECT_EQ(root->childItems().back(), second);
    const QColor fill2 = second->property("fillColor").value<QColor>();
    EXPECT_NEAR(fill2.redF(), expected.x, 1e-4);
    EXPECT_NEAR(fill2.greenF(), expected.y, 1e-4);
    EXPECT_NEAR(fill2.blueF(), expected.z, 1e-4);
    EXPECT_NE(fill2, fill);
    EXPECT_DOUBLE_EQ(second->property("fillIntensity").toDouble(), 500.0);
}

TEST_F(SceneKitRealism, OnlyDirectChildrenAreReplaced)
{
    auto root = makeRoot();
    ASSERT_TRUE(root);
    QQuick3DObject* floor = root->childItems().front();
    QQuick3DObject* nested = R::attachNeuralRadianceBounceLight(floor, {}, {1, 1, 1}, {}, 100.0);
    ASSERT_TRUE(nested);
    R::attachNeuralRadianceBounceLight(root.get(), {}, {1, 1, 1}, {}, 100.0);
    R::attachNeuralRadianceBounceLight(root.get(), {}, {1, 1, 1}, {}, 100.0);
    EXPECT_EQ(bounceLights(root.get()), 1);
    EXPECT_EQ(bounceLights(floor), 1);
    EXPECT_EQ(nested->parentItem(), floor);
    EXPECT_EQ(R::attachNeuralRadianceBounceLight(nullptr, {}, {}, {}, 100.0), nullptr);
}

// What a scene written in QML calls: the KorvanaSceneKitRealism singleton.
TEST_F(SceneKitRealism, QmlSingletonMakesMaterialsAndReplacesTheLight)
{
    QQmlComponent component(&m_engine);
    component.setData(R"(
import QtQuick
import QtQuick3D
import Korvana.Realism
Node {
    id: root
    property var wall: KorvanaSceneKitRealism.makeWeatheredMaterial("carbonFiberWeave", 32, root)
    property var unknown: KorvanaSceneKitRealism.makeWeatheredMaterial("velvet", 32, root)
    property vector3d fill: KorvanaSceneKitRealism.computeSceneBounceFill(
        Qt.vector3d(0, 1.5, -2.9), Qt.vector3d(0.32, 0.64, 1.0), Qt.vector3d(0.18, 0.24, 0.38), Qt.vector3d(0, 1.4, 0))
    Model { objectName: "wallA"; source: "#Cube"; materials: [root.wall] }
    Model { objectName: "wallB"; source: "#Cube"; materials: [root.wall] }
    Component.onCompleted: {
        for (let i = 0; i < 2; ++i)
            KorvanaSceneKitRealism.attachNeuralRadianceBounceLight(root, Qt.vector3d(0, 1.5, -2.9),
                Qt.vector3d(0.32, 0.64, 1.0), Qt.vector3d(0.18, 0.24, 0.38), 240)
    }
}
)", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* root = qobject_cast<QQuick3DObject*>(object.get());
    ASSERT_TRUE(root);

    auto* wall = object->property("wall").value<QObject*>();
    ASSERT_TRUE(wall);
    EXPECT_FLOAT_EQ(wall->property("metalness").toFloat(), 0.72f);
    EXPECT_EQ(object->property("unknown").value<QObject*>(), nullptr);
    for (const char* name : {"wallA", "wallB"}) {
        QQmlListReference materials(object->findChild<QObject*>(name), "materials");
        ASSERT_EQ(materials.count(), 1) << name;
        EXPECT_EQ(materials.at(0), wall) << name;
    }
    const auto fill = object->property("fill").value<QVector3D>();
    EXPECT_NEAR(fill.x(), 0.158f, 0.001f);
    EXPECT_NEAR(fill.y(), 0.218f, 0.001f);
    EXPECT_NEAR(fill.z(), 0.401f, 0.001f);
    EXPECT_EQ(bounceLights(root), 1);
}

TEST(BounceLightAmbientColor, ScalesInLinearLight)
{
    struct Case {
        Float3 fill;
        double intensity;
        double red, green, blue;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, 1000.0, 0.5, 0.5, 0.5},  // full intensity: the colour itself
        {{0.5f, 0.2f, 1.0f}, 0.0, 0.0, 0.0, 0.0},
        {{1.0f, 1.0f, 1.0f}, 500.0, 0.7354, 0.7354, 0.7354},  // half the light, not half the value
        {{0.158f, 0.218f, 0.401f}, 240.0, 0.0625, 0.0956, 0.1966},
        {{2.0f, -1.0f, 1.0f}, 1000.0, 1.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        const QColor colour = R::bounceLightAmbientColor(c.fill, c.intensity);
        EXPECT_NEAR(colour.redF(), c.red, 0.001) << c.intensity;
        EXPECT_NEAR(colour.greenF(), c.green, 0.001) << c.intensity;
        EXPECT_NEAR(colour.blueF(), c.blue, 0.001) << c.intensity;
    }
}

}  // namespace
}  // namespace korvana
