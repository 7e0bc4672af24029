// SPDX-License-Identifier: GPL-3.0-or-later
//
// Start-up of the application window, shared by the program's entry and the start-up
// benchmark so both measure the same path.
//
//   QGuiApplication app(argc, argv);
//   cinequill::prepareGraphics();            // after the application, before any window
//   QQmlApplicationEngine engine;
//   const std::unique_ptr<QQuickWindow> window = cinequill::loadMainWindow(engine);
//   if (!window) return 1;
//
// Loading the OpenGL driver is a good part of the start-up. On X it happens on a thread of its
// own while the window's content is built; the window itself, which needs the driver, is made
// last and shown at once.
#pragma once

#include <QString>

#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace cinequill {

// Keeps the memory the renderer frees every frame for reuse rather than returning it to the
// system, and starts setting up the shader compiler on a thread of its own. Away from X it also sets the OpenGL surface format Qt Quick 3D wants and the render
// quality for the machine's OpenGL renderer; on X, loadMainWindow() finds both meanwhile.
void prepareGraphics();

// Loads the libraries of the Qt QML modules the window imports, then, while another thread loads
// the OpenGL driver and finds the surface format and the renderer, compiles the window's QML and
// builds CinequillContent, the window's content, with every button answering Enter and the
// accessible press action. Then it sets the format, picks the render quality for the renderer
// (full quality, 4× multisampling and 1024-pixel shadows, on a GPU; a lighter one, no
// multisampling and no shadows, on a software rasteriser), and shows the CinequillApp window
// holding the content. A non-empty `forcedRendererName` picks
// the quality for that renderer instead (benchmarks). Returns null, with the QML errors
// printed, when either fails to load.
//
// The window draws its controls in the order they stand, without the depth buffer: on a
// software rasteriser the room is drawn straight into the window first and leaves its depth
// there, which would hide any control it happens to be nearer than.
std::unique_ptr<QQuickWindow> loadMainWindow(QQmlApplicationEngine& engine, const QString& forcedRendererName = {});

// Opens a plan file in the window's Plan panel and shows the panel (its message says how it went).
void openPlanFile(QQuickWindow& window, const QString& path);

}  // namespace cinequill
