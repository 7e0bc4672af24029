// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cinequill 3D: plan a home cinema in a live 3D room.
#include "shell/app_startup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_FoleyPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_ReelPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SharePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_LiveOpsPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SuitePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_ToolbarPlugin)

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
