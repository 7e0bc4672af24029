// SPDX-License-Identifier: GPL-3.0-or-later
//
// RenderQuality: how much the 3D room may cost per frame on this machine. On a real GPU the
// room renders with 4× multisampling and a 1024-pixel shadow map. When OpenGL is a software
// rasteriser (Mesa's llvmpipe or softpipe, as on machines without a GPU), every pixel is shaded
// on the CPU: multisampling alone quadruples that work, and the shadow pass draws the room a
// second time and makes every lit pixel sample the shadow map, so the room runs without
// multisampling and without shadows, and is drawn straight into the window rather than through
// a texture of its own, and stays fluid.
//
// The quality is decided at start-up, before the window is shown; the window's content may be
// built before that (while the graphics driver loads), so the properties tell when they change.
//
//   RenderQuality::configure(RenderQuality::detectGlRenderer());
//   // in QML: RenderQuality.multisample, RenderQuality.shadowMapSize (0: no shadows)
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class RenderQuality : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool softwareRasteriser READ softwareRasteriser NOTIFY changed FINAL)
    Q_PROPERTY(bool multisample READ multisample NOTIFY changed FINAL)
    Q_PROPERTY(int shadowMapSize READ shadowMapSize NOTIFY changed FINAL)
    Q_PROPERTY(QString rendererName READ rendererName NOTIFY changed FINAL)

public:
    explicit RenderQuality(QObject* parent = nullptr);
    ~RenderQuality() override;

    // Decided at start-up, before the window is shown; every instance tells of a change.
    static void configure(const QString& rendererName);
    // The GL_RENDERER string of an OpenGL context made with Qt Quick 3D's surface format, or an
    // empty text when no context can be made. On X the display's driver is asked instead when
    // it can tell (glxQueryRendererName), which is the same text without making a context.
    static QString detectGlRenderer();
    // GL_RENDERER of a context made for the purpose, on the GUI thread; empty when none can be made.
    static QString contextRendererName();
    static bool isSoftwareRenderer(const QString& rendererName);

    bool softwareRasteriser() const;
    bool multisample() const { return !softwareRasteriser(); }
    // Edge of the room light's shadow map in pixels; 0 means the light casts no shadows.
    int shadowMapSize() const { return softwareRasteriser() ? 0 : 1024; }
    QString rendererName() const;

signals:
    void changed();
};

// The application's Xlib display when it runs on X, else nullptr.
void* xlibDisplay();

}  // namespace cinequill
