// SPDX-License-Identifier: GPL-3.0-or-later
//
// Keyboard and assistive-technology activation of Qt Quick Controls buttons. Qt 6.4 answers
// the accessibility "Press" action of a button with success and does nothing, and no button
// reacts to Enter. Installed once per process, these make both do what a pointer click does,
// through one function, for every AbstractButton (Button, ItemDelegate, MenuItem, ...) of every
// window, so no control carries its own copy:
//   - the "Press" and "Toggle" actions of a button's accessible object,
//   - Return and Enter on the button that has the keyboard focus.
// Space keeps Qt's own handling (a focused button takes it unless its window keeps it).
//
//   QGuiApplication app(argc, argv);
//   korvana::installControlActivation();   // before the first window is loaded
#pragma once

class QObject;

namespace korvana {

// Clicks a button as a pointer does: a checkable button flips its check state, then clicked()
// is emitted. Answers false, doing nothing, for anything that is not an enabled, visible
// AbstractButton.
bool activateButton(QObject* button);

// Hooks both paths into the running application; calling it again does nothing.
void installControlActivation();

}  // namespace korvana
