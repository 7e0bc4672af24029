// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana-sheets: shows one of the suite's sheets on its own in a plain window, for looking at
// it and trying it without the application around it.
//
//   korvana-sheets voice                  # hands-free voice sheet; tapped commands print as JSON
//   korvana-sheets studio-pass            # studio pass sheet (records a visit, as it does in the app)
//   korvana-sheets voice --screenshot a.png   # save the window once the sheet is open, then quit
#include "access/control_activation.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstring>

Q_IMPORT_QML_PLUGIN(Korvana_AccessPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SuitePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)

int main(int argc, char* argv[])
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("korvana-sheets"));
    const QStringList args = QGuiApplication::arguments().mid(1);
    const QString which = args.value(0);
    if (which != QLatin1String("voice") && which != QLatin1String("studio-pass")) {
        std::fprintf(stderr, "usage: korvana-sheets voice|studio-pass [--screenshot FILE]\n");
        return 2;
    }
    const int shotAt = args.indexOf(QStringLiteral("--screenshot"));
    const QString shot = shotAt > 0 ? args.value(shotAt + 1) : QString();

    korvana::installControlActivation();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("which"), which}});
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Korvana.Access
        import Korvana.Voice
        import Korvana.Suite
        ApplicationWindow {
            id: root
            required property string which
            objectName: "harness"
            title: "Korvana Sheets"
            width: 720; height: 820; visible: true
            color: "#101014"
            KorvanaFocusRing { color: "white" }
            KorvanaOfflineVoiceDirector { id: voiceDirector; appID: "com.korvana.sonvarapro"; domain: "cinequill" }
            Button {
                anchors.centerIn: parent
                text: root.which === "voice" ? "Hands-Free Voice" : "Studio Pass"
                Accessible.name: text
                onClicked: sheet.open()
            }
            Loader {
                id: sheet
                function open() { item.open() }
                sourceComponent: root.which === "voice" ? voiceSheet : passSheet
                onLoaded: item.open()
            }
            Component {
                id: voiceSheet
                KorvanaHandsFreeVoiceSheet {
                    director: voiceDirector
                    onCommand: (resolution) => console.log(JSON.stringify(resolution))
                }
            }
            Component {
                id: passSheet
                KorvanaStudioPassSheet {
                    currentApp: "com.korvana.sonvarapro"
                }
            }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!shot.isEmpty() && window) {
        // The sheet opens as soon as it loads; give it a moment to lay out and render.
        QTimer::singleShot(1500, &app, &QCoreApplication::quit);
        QGuiApplication::exec();
        return window->grabWindow().save(shot) ? 0 : 1;
    }
    return QGuiApplication::exec();
}
