// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaShareMenu: how the desktop shares things. Text goes to the clipboard or into a new
// e-mail (a mailto: link with subject and body); a file is shown in the file manager or put on
// the clipboard as a file (text/uri-list), so it can be pasted into a chat or a folder.
//
//   KorvanaShareMenu.copyText(code)
//   KorvanaShareMenu.emailText("Cinequill 135\" · 7.1.4 Atmos", code)
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace korvana {

class KorvanaShareMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static KorvanaShareMenu* create(QQmlEngine*, QJSEngine*);

    // The mailto: link for a subject and body, percent-encoded so no text can add headers.
    static QUrl mailtoUrl(const QString& subject, const QString& body);

    Q_INVOKABLE void copyText(const QString& text);
    Q_INVOKABLE bool emailText(const QString& subject, const QString& body);
    Q_INVOKABLE bool showInFolder(const QString& filePath);
    Q_INVOKABLE void copyFile(const QString& filePath);

private:
    using QObject::QObject;
};

}  // namespace korvana
