// SPDX-License-Identifier: GPL-3.0-or-later
#include "realism/scene_kit_realism_bridge.h"

#include "realism/korvana_scene_kit_realism.h"

#include <QQmlEngine>
#include <QtQuick3D/QQuick3DObject>

namespace korvana {

namespace {

Float3 toFloat3(const QVector3D& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

SceneKitRealismBridge::SceneKitRealismBridge(QObject* parent) : QObject(parent) {}

QObject* SceneKitRealismBridge::makeWeatheredMaterial(const QString& preset, int dimension, QObject* owner)
{
    QQmlEngine* engine = qmlEngine(this);
    const auto parsed = weatheringPresetFromRawValue(preset.toStdString());
    if (!engine || !parsed)
        return nullptr;
    return KorvanaSceneKitRealism::makeWeatheredMaterial(*engine, *parsed, dimension, owner ? owner : this);
}

QObject* SceneKitRealismBridge::attachNeuralRadianceBounceLight(QObject* sceneRoot, const QVector3D& warmEmitter,
                                                               const QVector3D& warmColor,
                                                               const QVector3D& coolSkyColor, double intensity)
{
    return KorvanaSceneKitRealism::attachNeuralRadianceBounceLight(
        qobject_cast<QQuick3DObject*>(sceneRoot), toFloat3(warmEmitter), toFloat3(warmColor), toFloat3(coolSkyColor),
        intensity, qmlEngine(this));
}

QVector3D SceneKitRealismBridge::computeSceneBounceFill(const QVector3D& warmEmitter, const QVector3D& warmColor,
                                                        const QVector3D& coolSkyColor,
                                                        const QVector3D& samplePoint) const
{
    const Float3 fill = KorvanaNeuralRadianceCache::computeSceneBounceFill(
        toFloat3(warmEmitter), toFloat3(warmColor), toFloat3(coolSkyColor), toFloat3(samplePoint));
    return {fill.x, fill.y, fill.z};
}

}  // namespace korvana
