// SPDX-License-Identifier: GPL-3.0-or-later
//
// The one Qt application object of a test or benchmark program. Qt allows a single one per
// process while a test program runs many tests, so it is made on first use and kept until the
// process ends.
//
//   korvana::testing::qtApplication<QGuiApplication>();   // before any engine or window
#pragma once

#include <QCoreApplication>

namespace korvana::testing {

template <typename App = QCoreApplication>
App& qtApplication()
{
    if (auto* existing = qobject_cast<App*>(QCoreApplication::instance()))
        return *existing;
    static int argc = 1;
    static char name[] = "korvana-test";
    static char* argv[] = {name, nullptr};
    return *new App(argc, argv);
}

}  // namespace korvana::testing
