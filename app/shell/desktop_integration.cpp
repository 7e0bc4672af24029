// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/desktop_integration.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace cinequill {

namespace {

constexpr char kIconName[] = "cinequill3d";

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("cinequill3d"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CINEQUILL_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("korvana"));
}

// The options every Qt GUI application takes (QGuiApplication's, its X and Wayland platforms'
// and QApplication's), with whether each takes a value. They are passed on untouched.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qmljsdebugger", true}, {"qwindowgeometry", true}, {"geometry", true}, {"qwindowicon", true},
    {"icon", true}, {"qwindowtitle", true}, {"title", true}, {"display", true}, {"name", true},
    {"session", true}, {"style", true}, {"stylesheet", true}, {"visual", true}, {"reverse", false},
    {"nograb", false}, {"dograb", false}, {"sync", false}, {"widgetcount", false},
};

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Plan a home cinema in a live 3D room: screen size, seating distance, projector throw,\n"
        "blackout, recliners and the 7.1.4 speaker layout, with the THX 40\u00b0 reference.\n"
        "\n"
        "The Plan button of the dock opens the room planner beside the room: the plan's inputs in\n"
        "feet and inches or metres, the plan view and section to scale, every seat's checks, and\n"
        "Save Plan, Open Plan (.cinequill-plan.json) and Export Mounting Sheet.\n"
        "\n"
        "Keys: Space blackout, R THX 40\u00b0 calibration, 1 recliners, 2 height-speaker cones.\n"
        "Tab and Shift+Tab move the focus, Enter presses the focused button, the arrow keys move\n"
        "a slider, Esc closes a sheet or the Plan panel. In the Plan panel keys are its own:\n"
        "Space presses the focused switch or button, Up/Down step a value (Page Up/Down ten steps),\n"
        "Left/Right choose between answers and walk the seats and speakers of a drawing."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("plan"),
                                 QStringLiteral("A room plan (.cinequill-plan.json) to open in the Plan panel."),
                                 QStringLiteral("[plan]"));
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

int refuse(const QString& error)
{
    std::fprintf(stderr, "cinequill3d: %s\nTry 'cinequill3d --help'.\n", error.toLocal8Bit().constData());
    return 1;
}

// Messages Qt gives while the application object connects to the window system: held back,
// and told only if the connection works after all (else the refusal says it in one line).
QString g_windowSystemWarnings;
QList<std::pair<QtMsgType, QString>> g_heldMessages;

[[noreturn]] void windowSystemFailed(const QString& detail)
{
    std::fprintf(stderr,
                 "cinequill3d: cannot open its window: %s\n"
                 "It needs a graphical session: DISPLAY set to a running X server, or WAYLAND_DISPLAY to a Wayland "
                 "compositor.\n",
                 detail.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

void windowSystemMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        const QString first = g_windowSystemWarnings.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0)
                                                              : g_windowSystemWarnings.section(QLatin1Char('\n'), 0, 0);
        windowSystemFailed(first.trimmed());
    }
    g_windowSystemWarnings += message + QLatin1Char('\n');
    g_heldMessages.append({type, message});
}

// Whether Qt is left to pick the window system, which it does from the environment.
bool platformChosen(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-platform" || arg == "--platform" || arg.startsWith("-platform=") || arg.startsWith("--platform="))
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

std::variant<int, LaunchOptions> readCommandLine(int argc, char* argv[])
{
    // Read without an application object: one made and thrown away before the real one would
    // leave the accessibility tree without the window. Only the answers to --help and
    // --version, which end the program, make one (for the program's name in the help text).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    setNames();
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(QStringLiteral("version")) || parser.isSet(QStringLiteral("help"))) {
        QCoreApplication app(argc, argv);
        setNames();
        // Printed here rather than by QCommandLineParser::process(), which ends the process
        // itself, past the program's own way out.
        const QString text = parser.isSet(QStringLiteral("version"))
                                 ? QStringLiteral("cinequill3d %1\n").arg(QCoreApplication::applicationVersion())
                                 : parser.helpText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(QStringLiteral("Unexpected argument '%1' (one plan at a time).").arg(files.at(1)));
    LaunchOptions options;
    if (!files.isEmpty()) {
        const QFileInfo plan(files.first());
        if (!plan.exists())
            return refuse(QStringLiteral("No plan file '%1'.").arg(files.first()));
        if (!plan.isFile() || !plan.isReadable())
            return refuse(QStringLiteral("Cannot read the plan file '%1'.").arg(files.first()));
        options.planFile = plan.absoluteFilePath();
    }
    return options;
}

std::optional<int> startApplication(std::optional<QApplication>& app, int& argc, char* argv[])
{
    // Left to itself, Qt looks for X or Wayland; with neither, it would end with an abort.
    if (!platformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("cinequill3d: cannot open its window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "It needs a graphical session; --help and --version work without one.\n",
                   stderr);
        return 1;
    }
    g_windowSystemWarnings.clear();
    g_heldMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(windowSystemMessages);
    app.emplace(argc, argv);
    qInstallMessageHandler(previous);
    for (const auto& [type, message] : std::as_const(g_heldMessages)) {
        if (previous)
            previous(type, QMessageLogContext(), message);
    }
    g_heldMessages.clear();
    return std::nullopt;
}

void describeApplication()
{
    setNames();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Cinequill 3D"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cinequill3d"));
    const QIcon builtIn(QStringLiteral(":/cinequill3d/icons/cinequill3d.svg"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kIconName), builtIn));
}

}  // namespace cinequill
