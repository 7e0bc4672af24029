// SPDX-License-Identifier: GPL-3.0-or-later
//
// Cinequill 3D: plan a home cinema in a live 3D room.
#include "core/process_exit.h"
#include "shell/app_startup.h"
#include "shell/desktop_integration.h"
#include "shell/qml_modules.h"
#include "symbols/symbol_font_setup.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>
#include <optional>

namespace {

int run(int argc, char* argv[])
{
    const std::variant<int, cinequill::LaunchOptions> commandLine = cinequill::readCommandLine(argc, argv);
    if (const int* status = std::get_if<int>(&commandLine))
        return *status;
    korvana::preferTrueTypeSymbolFont();
    // A widget application: where the desktop has no file dialog of its own, the Plan panel's
    // file dialogs are Qt's widget dialogs.
    std::optional<QApplication> app;
    if (const auto status = cinequill::startApplication(app, argc, argv))
        return *status;
    cinequill::describeApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    cinequill::prepareGraphics();

    QQmlApplicationEngine engine;
    const std::unique_ptr<QQuickWindow> window = cinequill::loadMainWindow(engine);
    if (!window)
        return 1;
    if (const QString& plan = std::get<cinequill::LaunchOptions>(commandLine).planFile; !plan.isEmpty())
        cinequill::openPlanFile(*window, plan);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    // The window, the engine and the application object are gone when run() returns; every
    // store has written each change through to disk as it was made.
    korvana::exitWithoutStaticTeardown(run(argc, argv));
}
