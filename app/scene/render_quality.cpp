// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/render_quality.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuick3D>

namespace cinequill {

namespace {
QString g_rendererName;
}  // namespace

RenderQuality::RenderQuality(QObject* parent)
    : QObject(parent)
{
}

void RenderQuality::configure(const QString& rendererName)
{
    g_rendererName = rendererName;
}

QString RenderQuality::detectGlRenderer()
{
    QOpenGLContext context;
    context.setFormat(QQuick3D::idealSurfaceFormat());
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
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
