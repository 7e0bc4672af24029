// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/korvana_share_menu.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

namespace korvana {

KorvanaShareMenu* KorvanaShareMenu::create(QQmlEngine*, QJSEngine*)
{
    return new KorvanaShareMenu();
}

QUrl KorvanaShareMenu::mailtoUrl(const QString& subject, const QString& body)
{
    // Every reserved character is percent-encoded, so "&", "=", "#" and line breaks stay
    // inside their values and no text can add a recipient or a header.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl(QStringLiteral("mailto:?") + QString::fromLatin1(query), QUrl::StrictMode);
}

void KorvanaShareMenu::copyText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool KorvanaShareMenu::emailText(const QString& subject, const QString& body)
{
    return QDesktopServices::openUrl(mailtoUrl(subject, body));
}

bool KorvanaShareMenu::showInFolder(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return false;
    const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
    // The file manager's own interface selects the file; without one, open its folder.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{file.toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void KorvanaShareMenu::copyFile(const QString& filePath)
{
    auto* mime = new QMimeData();
    mime->setUrls({QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath())});
    QGuiApplication::clipboard()->setMimeData(mime);
}

}  // namespace korvana
