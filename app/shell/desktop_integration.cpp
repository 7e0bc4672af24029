// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/desktop_integration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

namespace cinequill {

namespace {

constexpr char kIconName[] = "cinequill3d";

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("cinequill3d"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CINEQUILL_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("korvana"));
}

void describeOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Plan a home cinema in a live 3D room: screen size, seating distance, projector throw,\n"
                       "blackout, recliners and the 7.1.4 speaker layout, with the THX 40\u00b0 reference."));
    parser.addHelpOption();
    parser.addVersionOption();
}

int refuse(const QString& error)
{
    std::fprintf(stderr, "cinequill3d: %s\nTry 'cinequill3d --help'.\n", error.toLocal8Bit().constData());
    return 1;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, char* argv[])
{
    // Before QGuiApplication the command line still holds Qt's own options (-platform, -style,
    // ...), which this parser does not know: it is parsed here only when it asks for an answer.
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        help = help || arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all";
        version = version || arg == "-v" || arg == "--version";
    }
    if (!help && !version)
        return std::nullopt;

    QCoreApplication app(argc, argv);
    setNames();
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    // The answers are printed here rather than by QCommandLineParser::process(), which ends
    // the process itself, past the program's own way out.
    const QString text = version ? QStringLiteral("cinequill3d %1\n").arg(QCoreApplication::applicationVersion())
                                 : parser.helpText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
}

std::optional<int> rejectUnknownArguments()
{
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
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
