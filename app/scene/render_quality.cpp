// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/render_quality.h"

#include "scene/glx_renderer_query.h"

#include <QGuiApplication>
#include <QList>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuick3D>

#include <string>

namespace cinequill {

namespace {
// Keeps one renderer name for the whole process, which every RenderQuality instance reads, so each
// QML engine sees the same quality. configure stores a new name and emits changed on each live
// instance. detectGlRenderer asks the X display's driver first and falls back to making a
// throwaway OpenGL context. isSoftwareRenderer matches a name against known CPU rasterisers,
// ignoring case. The stored name starts empty, which matches none of them, so until configure runs
// every instance reports multisampling and shadows.
QString g_rendererName;
// Every live instance (one per QML engine), told when the quality changes. GUI thread only.
QList<RenderQuality*> g_instances;
}  // namespace

void* xlibDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

RenderQuality::RenderQuality(QObject* parent)
    : QObject(parent)
{
    g_instances.append(this);
}

RenderQuality::~RenderQuality()
{
    g_instances.removeOne(this);
}

void RenderQuality::configure(const QString& rendererName)
{
    // Emits nothing when the name is unchanged.
    if (rendererName == g_rendererName)
        return;
    g_rendererName = rendererName;
    // Walks a copy, so a handler that makes or destroys an instance while reacting to changed
    // cannot alter the list being iterated.
    const auto instances = g_instances;
    for (RenderQuality* instance : instances)
        emit instance->changed();
}

QString RenderQuality::detectGlRenderer()
{
    if (void* display = xlibDisplay()) {
        const std::string name = glxQueryRendererName(display);
        if (!name.empty())
            return QString::fromStdString(name);
    }
    return contextRendererName();
}

QString RenderQuality::contextRendererName()
{
    QOpenGLContext context;
    context.setFormat(QQuick3D::idealSurfaceFormat());
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // The context and surface are locals, so either failure path still frees them on return.
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString result = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return result;
}

bool RenderQuality::isSoftwareRenderer(const QString& rendererName)
{
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "lavapipe"}) {
        if (rendererName.contains(QLatin1String(rasteriser), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool RenderQuality::softwareRasteriser() const
{
    return isSoftwareRenderer(g_rendererName);
}

QString RenderQuality::rendererName() const
{
    return g_rendererName;
}

}  // namespace cinequill
