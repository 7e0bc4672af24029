// SPDX-License-Identifier: GPL-3.0-or-later
//
// Start-up of the application window, shared by the program's entry and the start-up
// benchmark so both measure the same path.
//
//   QGuiApplication app(argc, argv);
//   cinequill::prepareGraphics();            // after the application, before any window
//   QQmlApplicationEngine engine;
//   cinequill::loadMainWindow(engine);
#pragma once

class QQmlApplicationEngine;

namespace cinequill {

// Sets the OpenGL surface format Qt Quick 3D wants and picks the render quality for the
// machine's OpenGL renderer: full quality (4× multisampling, 1024-pixel shadows) on a GPU, a
// lighter one (no multisampling, no shadows) on a software rasteriser. Also keeps the memory the
// renderer frees every frame for reuse rather than returning it to the system.
void prepareGraphics();

// Loads CinequillApp, the one window, with every button answering Enter and the accessible
// press action.
void loadMainWindow(QQmlApplicationEngine& engine);

}  // namespace cinequill
