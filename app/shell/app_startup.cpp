// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app_startup.h"

#include "access/control_activation.h"
#include "scene/render_quality.h"

#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QSurfaceFormat>
#include <QUrl>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cinequill {

namespace {

// Every frame the renderer allocates and frees a few megabytes of scratch memory (on a software
// rasteriser, on its render thread). With glibc's defaults each free hands the pages back to the
// system and the next frame faults them in again, one page at a time, which on virtual machines
// cost more than drawing the room. Freed memory is kept for reuse instead, up to a bound.
void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    constexpr int kMiB = 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, 32 * kMiB);  // the largest glibc accepts; blocks above it are mapped
    mallopt(M_TRIM_THRESHOLD, 32 * kMiB);
    mallopt(M_TOP_PAD, 8 * kMiB);
#endif
}

}  // namespace

void prepareGraphics()
{
    keepFreedMemoryForReuse();
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    RenderQuality::configure(RenderQuality::detectGlRenderer());
}

void loadMainWindow(QQmlApplicationEngine& engine)
{
    // Static QML modules keep their qmldir under qrc:/<URI as path>.
    engine.addImportPath(QStringLiteral("qrc:/"));
    korvana::installControlActivation();
    engine.load(QUrl(QStringLiteral("qrc:/Cinequill/Shell/CinequillApp.qml")));
}

}  // namespace cinequill
