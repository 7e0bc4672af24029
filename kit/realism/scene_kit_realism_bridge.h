// SPDX-License-Identifier: GPL-3.0-or-later
//
// SceneKitRealismBridge: the QML face of KorvanaSceneKitRealism, registered as the singleton
// KorvanaSceneKitRealism of the module Korvana.Realism.
//
//   import Korvana.Realism
//   View3D {
//       id: view
//       property var wallMaterial: KorvanaSceneKitRealism.makeWeatheredMaterial("carbonFiberWeave", 128, view)
//       Component.onCompleted: KorvanaSceneKitRealism.attachNeuralRadianceBounceLight(
//           view.scene, Qt.vector3d(0, 1.5, -2.9), Qt.vector3d(0.32, 0.64, 1.0),
//           Qt.vector3d(0.18, 0.24, 0.38), 240)
//   }
#pragma once

#include <QObject>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class SceneKitRealismBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(KorvanaSceneKitRealism)
    QML_SINGLETON

public:
    explicit SceneKitRealismBridge(QObject* parent = nullptr);

    // A new weathered PrincipledMaterial owned by `owner` (the bridge when null); null for an
    // unknown preset name.
    Q_INVOKABLE QObject* makeWeatheredMaterial(const QString& preset, int dimension, QObject* owner = nullptr);

    // Adds (or replaces) the "kvNeuralBounceGI" fill light under sceneRoot (a Node, e.g.
    // View3D.scene) and returns it; null when sceneRoot is not a Qt Quick 3D object.
    Q_INVOKABLE QObject* attachNeuralRadianceBounceLight(QObject* sceneRoot, const QVector3D& warmEmitter,
                                                         const QVector3D& warmColor, const QVector3D& coolSkyColor,
                                                         double intensity);

    // The learned colour alone, as red, green, blue in x, y, z.
    Q_INVOKABLE QVector3D computeSceneBounceFill(const QVector3D& warmEmitter, const QVector3D& warmColor,
                                                 const QVector3D& coolSkyColor, const QVector3D& samplePoint) const;
};

}  // namespace korvana
