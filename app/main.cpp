// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cinequill 3D: plan a home cinema in a live 3D room.
#include "core/process_exit.h"
#include "shell/app_startup.h"
#include "shell/desktop_integration.h"
#include "shell/qml_modules.h"
#include "symbols/symbol_font_setup.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

namespace {

int run(int argc, char* argv[])
{
    if (const auto status = cinequill::answerCommandLine(argc, argv))
        return *status;
    korvana::preferTrueTypeSymbolFont();
    QGuiApplication app(argc, argv);
    if (const auto status = cinequill::rejectUnknownArguments())
        return *status;
    cinequill::describeApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    cinequill::prepareGraphics();

    QQmlApplicationEngine engine;
    const std::unique_ptr<QQuickWindow> window = cinequill::loadMainWindow(engine);
    if (!window)
        return 1;
    return QGuiApplication::exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    // The window, the engine and the application object are gone when run() returns; every
    // store has written each change through to disk as it was made.
    korvana::exitWithoutStaticTeardown(run(argc, argv));
}
