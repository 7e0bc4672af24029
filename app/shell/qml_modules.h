// SPDX-License-Identifier: GPL-3.0-or-later
//
// Imports every QML module the main window uses into a program built from our static
// libraries. Include it in exactly one source file of a program that loads the window, and
// link the cinequill_qml_modules target.
#pragma once

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Cinequill_TheaterPlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_ScenePlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_PlannerPanelPlugin)
Q_IMPORT_QML_PLUGIN(Cinequill_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_AccessPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SymbolsPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_RealismPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_FoleyPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_ReelPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SharePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_LiveOpsPlugin)
Q_IMPORT_QML_PLUGIN(Korvana_SuitePlugin)
Q_IMPORT_QML_PLUGIN(Korvana_ToolbarPlugin)
