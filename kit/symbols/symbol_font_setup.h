// SPDX-License-Identifier: GPL-3.0-or-later
//
// The icon font comes as TrueType and, for web pages, as WOFF and WOFF2 files of the same
// family. Left alone, the font database can settle on the WOFF2 file, which FreeType has to
// decompress and rebuild every time a thread opens the font (the window's thread and the render
// thread each do, before the first frame). This hides the web copies of that one font from
// the process, so the family resolves to the TrueType file. Call it before the application
// object, which is when the font configuration is first read.
//
//   korvana::preferTrueTypeSymbolFont();
//   QGuiApplication app(argc, argv);
#pragma once

namespace korvana {

// Returns false (and changes nothing) when the font configuration cannot be set up this way;
// the font then resolves as the system has it, which draws the same glyphs.
bool preferTrueTypeSymbolFont();

}  // namespace korvana
