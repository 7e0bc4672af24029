// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana-sheets: shows one of the suite's sheets on its own in a plain window, for looking at
// it and trying it without the application around it. A developer's tool: it is built with the
// tree and not installed.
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
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

Q_IMPORT_QML_PLUGIN(Korvana_AccessPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SuitePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)

namespace {

constexpr const char* kUsage =
    "usage: korvana-sheets voice|studio-pass [--screenshot FILE.png]\n"
    "       korvana-sheets --help | --version\n"
    "\n"
    "Shows the hands-free voice sheet or the studio pass sheet on its own in a window. Commands\n"
    "tapped in the voice sheet print as JSON; the studio pass sheet records a visit, as it does\n"
    "in the application. With --screenshot the window is saved as PNG once the sheet is open,\n"
    "and the program ends (without a display it draws off screen).\n";

struct Arguments {
    std::string which;
    std::string screenshot;
};

// Exit status for wrong usage, after the usage on stderr.
int usageError(const char* why, const char* word)
{
    std::fprintf(stderr, "korvana-sheets: %s%s%s\n\n%s", why, word ? " " : "", word ? word : "", kUsage);
    return 2;
}

bool hasEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

const char* kQml = R"(
    import QtQuick
    import QtQuick.Controls
    import Korvana.Access
    import Korvana.Voice
    import Korvana.Suite
    ApplicationWindow {
        id: root
        required property string which
        // The sheet has finished opening (its enter transition is over); it may do so while the
        // window is still being created.
        property bool sheetOpen: false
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
                onOpened: root.sheetOpen = true
            }
        }
        Component {
            id: passSheet
            KorvanaStudioPassSheet {
                currentApp: "com.korvana.sonvarapro"
                onOpened: root.sheetOpen = true
            }
        }
    })";

// Saves the window once the sheet has opened, then ends the event loop. The grab happens while
// the event loop and the render loop still run: after they stop, the window's swap chain is gone.
class Screenshot : public QObject {
    Q_OBJECT
public:
    Screenshot(QQuickWindow* window, QString file) : m_window(window), m_file(std::move(file)) {}
    int status() const { return m_status; }

public slots:
    void take()
    {
        if (!m_window->grabWindow().save(m_file, "PNG")) {
            std::fprintf(stderr, "korvana-sheets: could not write %s\n", m_file.toLocal8Bit().constData());
            m_status = 1;
        }
        QCoreApplication::quit();
    }

private:
    QQuickWindow* m_window;
    QString m_file;
    int m_status = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    // The arguments are read before Qt starts, so --help and a usage error need no display.
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "-v" || a == "--version") {
            std::printf("korvana-sheets %s\n", KORVANA_VERSION);
            return 0;
        }
        if (a == "--screenshot") {
            if (i + 1 >= argc)
                return usageError("--screenshot needs a FILE", nullptr);
            args.screenshot = argv[++i];
        } else if (args.which.empty() && (a == "voice" || a == "studio-pass")) {
            args.which = a;
        } else {
            return usageError("unexpected argument", argv[i]);
        }
    }
    if (args.which.empty())
        return usageError("which sheet? voice or studio-pass", nullptr);

    // Qt ends the process when no window system answers; say so plainly first. A screenshot
    // needs no screen: it is drawn off screen then.
    if (!hasEnv("QT_QPA_PLATFORM") && !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY")) {
        if (args.screenshot.empty()) {
            std::fprintf(stderr, "korvana-sheets: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("korvana-sheets"));

    korvana::installControlActivation();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("which"), QString::fromStdString(args.which)}});
    engine.loadData(kQml);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    Screenshot shot(window, QString::fromStdString(args.screenshot));
    if (!args.screenshot.empty()) {
        if (window->property("sheetOpen").toBool())
            QMetaObject::invokeMethod(&shot, &Screenshot::take, Qt::QueuedConnection);
        else
            QObject::connect(window, SIGNAL(sheetOpenChanged()), &shot, SLOT(take()), Qt::QueuedConnection);
    }
    const int rc = QGuiApplication::exec();
    return rc != 0 ? rc : shot.status();
}

#include "main.moc"
