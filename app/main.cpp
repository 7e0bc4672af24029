// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cinequill 3D: plan a home cinema in a live 3D room.
#include "shell/app_startup.h"
#include "shell/qml_modules.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>


int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("cinequill3d"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Cinequill 3D"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CINEQUILL_VERSION));
    QGuiApplication::setOrganizationName(QStringLiteral("korvana"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cinequill3d"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    cinequill::prepareGraphics();

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    cinequill::loadMainWindow(engine);
    return QGuiApplication::exec();
}
