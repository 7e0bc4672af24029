// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cinequill 3D: plan a home cinema in a live 3D room.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_ShellPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("cinequill3d"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Cinequill 3D"));
    QGuiApplication::setApplicationVersion(QStringLiteral(CINEQUILL_VERSION));
    QGuiApplication::setOrganizationName(QStringLiteral("korvana"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cinequill3d"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Cinequill/Shell/CinequillApp.qml")));
    return QGuiApplication::exec();
}
