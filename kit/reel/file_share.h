// SPDX-License-Identifier: GPL-3.0-or-later
//
// Hands a finished file to the desktop: show it selected in the file manager, or put it on the
// clipboard as a file so it can be pasted into a chat, a mail or a folder.
//
//   korvana::showFileInFolder(QUrl::fromLocalFile("/tmp/Korvana_Reel_1A2B3C4D.mp4"));
//   korvana::copyFileToClipboard(QUrl::fromLocalFile("/tmp/Korvana_Reel_1A2B3C4D.mp4"));
//
// Both need a QGuiApplication and run on the user-interface thread.
#pragma once

#include <QUrl>

namespace korvana {

// Asks the file manager to show the file (org.freedesktop.FileManager1 on the session bus);
// when no file manager answers, opens the file's folder with the desktop's default handler.
void showFileInFolder(const QUrl& file);

// Places the file on the clipboard as text/uri-list (and in the form GNOME file managers paste).
void copyFileToClipboard(const QUrl& file);

}  // namespace korvana
