// SPDX-License-Identifier: GPL-3.0-or-later
//
// Ending a Qt program without running the static destructors of the libraries it loaded.
//
// Qt Multimedia 6.4 (our sound and the speech output) disconnects from the PulseAudio server
// in a static destructor without holding the lock of its PulseAudio thread. A server event that
// arrives at that moment (stopping a stream at exit makes the server send one) is handled on
// a context that is being torn down, and the exit crashes. A program that has played sound
// ends through here once its application object is gone and everything it writes is closed.
//
//   int status = run(argc, argv);   // QGuiApplication lives and dies in here
//   korvana::exitWithoutStaticTeardown(status);
#pragma once

namespace korvana {

// Flushes stdio, runs the leak check of a sanitizer build, then ends the process with `status`.
[[noreturn]] void exitWithoutStaticTeardown(int status);

}  // namespace korvana
