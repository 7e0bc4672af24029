// SPDX-License-Identifier: GPL-3.0-or-later
//
// RenderQuality: how much the 3D room may cost per frame on this machine. On a real GPU the
// room renders with 4× multisampling and a 1024-pixel shadow map. When OpenGL is a software
// rasteriser (Mesa's llvmpipe or softpipe, as on machines without a GPU), every pixel is shaded
// on the CPU: multisampling alone quadruples that work and a shadow pass draws the room a
// second time, so the room runs without multisampling and with a 512-pixel shadow map and
// stays fluid.
//
//   RenderQuality::setSoftwareRasteriser(RenderQuality::isSoftwareRenderer(detectGlRenderer()));
//   // in QML: RenderQuality.multisample, RenderQuality.shadowMapQuality
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class RenderQuality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool softwareRasteriser READ softwareRasteriser CONSTANT FINAL)
    Q_PROPERTY(bool multisample READ multisample CONSTANT FINAL)
    Q_PROPERTY(int shadowMapSize READ shadowMapSize CONSTANT FINAL)
    Q_PROPERTY(QString rendererName READ rendererName CONSTANT FINAL)

public:
    explicit RenderQuality(QObject* parent = nullptr);

    // Decided once at start-up, before the window exists.
    static void configure(const QString& rendererName);
    // The GL_RENDERER string of an OpenGL context made with Qt Quick 3D's surface format, or an
    // empty text when no context can be made.
    static QString detectGlRenderer();
    static bool isSoftwareRenderer(const QString& rendererName);

    bool softwareRasteriser() const;
    bool multisample() const { return !softwareRasteriser(); }
    int shadowMapSize() const { return softwareRasteriser() ? 512 : 1024; }
    QString rendererName() const;
};

}  // namespace cinequill
