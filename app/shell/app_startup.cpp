// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app_startup.h"

#include "scene/render_quality.h"

#include <QQmlApplicationEngine>
#include <QQuick3D>
#include <QSurfaceFormat>
#include <QUrl>

namespace cinequill {

void prepareGraphics()
{
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat());
    RenderQuality::configure(RenderQuality::detectGlRenderer());
}

void loadMainWindow(QQmlApplicationEngine& engine)
{
    // Static QML modules keep their qmldir under qrc:/<URI as path>.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Cinequill/Shell/CinequillApp.qml")));
}

}  // namespace cinequill
