// SPDX-License-Identifier: GPL-3.0-or-later
//
// What makes the program a regular Linux desktop program besides its window: the command line
// (--help, --version) and the application's icon.
//
//   if (const auto status = cinequill::answerCommandLine(argc, argv))   // before the GUI
//       return *status;
//   QGuiApplication app(argc, argv);
//   if (const auto status = cinequill::rejectUnknownArguments())
//       return *status;
//   cinequill::describeApplication();
#pragma once

#include <optional>

namespace cinequill {

// Answers --help and --version with a QCoreApplication of its own, so they work without a
// display. No value when the program should go on to its window.
std::optional<int> answerCommandLine(int argc, char* argv[]);

// Once QGuiApplication has taken its own options (-platform, -style, ...) out of the command
// line: an unknown option or any argument is an error (status 1, with a hint on stderr).
std::optional<int> rejectUnknownArguments();

// Names, version and icon of the running QGuiApplication: the icon of the installed icon theme
// ("cinequill3d"), else the copy built into the program, so the window always has one.
void describeApplication();

}  // namespace cinequill
