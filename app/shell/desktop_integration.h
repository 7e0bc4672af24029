// SPDX-License-Identifier: GPL-3.0-or-later
//
// What makes the program a regular Linux desktop program besides its window: the command line
// (--help, --version, a plan file to open), a clear refusal when there is no display to open
// the window on, and the application's icon.
//
//   const auto read = cinequill::readCommandLine(argc, argv);      // before the GUI
//   if (const int* status = std::get_if<int>(&read)) return *status;
//   std::optional<QApplication> app;
//   if (const auto status = cinequill::startApplication(app, argc, argv)) return *status;
//   cinequill::describeApplication();
#pragma once

#include <QString>

#include <optional>
#include <variant>

class QApplication;

namespace cinequill {

// What the command line asks of the window.
struct LaunchOptions {
    QString planFile;  // the absolute path of a plan to open in the Plan panel, or empty
};

// Reads the command line before any window system is touched, so it works without a display:
// answers --help and --version (status 0), refuses an unknown option, a second argument or a
// plan file that cannot be read (status 1, with a hint on stderr), and lets Qt's own options
// (-platform, -style, ...) through for the application object.
std::variant<int, LaunchOptions> readCommandLine(int argc, char* argv[]);

// Makes the application object. Without a display to connect to, or when the window system
// cannot be set up at all, it says so on stderr and gives status 1 instead of the abort Qt
// would end the program with.
std::optional<int> startApplication(std::optional<QApplication>& app, int& argc, char* argv[]);

// Names, version and icon of the running QGuiApplication: the icon of the installed icon theme
// ("cinequill3d"), else the copy built into the program, so the window always has one.
void describeApplication();

}  // namespace cinequill
