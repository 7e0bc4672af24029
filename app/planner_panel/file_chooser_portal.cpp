// SPDX-License-Identifier: GPL-3.0-or-later
//
// The XDG desktop portal's file chooser (org.freedesktop.portal.FileChooser): a call returns a
// request object, whose Response signal brings the answer once the person has chosen.
#include "planner_panel/file_chooser.h"

#include <QDBusArgument>
#include <QFile>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace cinequill {

namespace {

constexpr char kFileChooserInterface[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";

// A filter as the portal takes it: a name and its patterns, each (0 for a glob, the pattern).
struct PortalPattern {
    uint kind = 0;
    QString pattern;
};
struct PortalFilter {
    QString name;
    QList<PortalPattern> patterns;
};

QDBusArgument& operator<<(QDBusArgument& out, const PortalPattern& pattern)
{
    out.beginStructure();
    out << pattern.kind << pattern.pattern;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalPattern& pattern)
{
    in.beginStructure();
    in >> pattern.kind >> pattern.pattern;
    in.endStructure();
    return in;
}
QDBusArgument& operator<<(QDBusArgument& out, const PortalFilter& filter)
{
    out.beginStructure();
    out << filter.name << filter.patterns;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PortalFilter& filter)
{
    in.beginStructure();
    in >> filter.name >> filter.patterns;
    in.endStructure();
    return in;
}

}  // namespace
}  // namespace cinequill

Q_DECLARE_METATYPE(cinequill::PortalPattern)
Q_DECLARE_METATYPE(cinequill::PortalFilter)

namespace cinequill {

namespace {

// "Cinequill plans (*.cinequill-plan.json)" -> {"Cinequill plans", [(0, "*.cinequill-plan.json")]}
QList<PortalFilter> portalFilters(const QStringList& nameFilters)
{
    static const QRegularExpression form(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    QList<PortalFilter> filters;
    for (const QString& nameFilter : nameFilters) {
        const auto m = form.match(nameFilter);
        PortalFilter filter{m.hasMatch() ? m.captured(1).trimmed() : nameFilter, {}};
        const QString patterns = m.hasMatch() ? m.captured(2) : nameFilter;
        for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            filter.patterns.append({0, pattern});
        filters.append(filter);
    }
    return filters;
}

// The portal's name for a window: "x11:<id in hex>" on X; nothing elsewhere, where a window
// must be exported first (the dialog then simply has no parent).
QString parentWindowId(const QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

}  // namespace

bool CinequillFileChooser::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<PortalPattern>();
    qDBusRegisterMetaType<QList<PortalPattern>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();

    // The request object's path is known before the call, so its answer cannot come before
    // anyone listens: /org/freedesktop/portal/desktop/request/<sender>/<token>.
    const QString token = QStringLiteral("cinequill%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    m_requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    bus.connect(m_portalService, m_requestPath, QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                SLOT(portalResponse(uint, QVariantMap)));

    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("current_folder"), QFile::encodeName(m_request.folder) + '\0'}};
    if (!m_request.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), m_request.acceptLabel);
    const QList<PortalFilter> filters = portalFilters(m_request.nameFilters);
    if (!filters.isEmpty()) {
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        options.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.first()));
    }
    if (m_request.saving && !m_request.name.isEmpty())
        options.insert(QStringLiteral("current_name"), m_request.name);

    QDBusMessage call = QDBusMessage::createMethodCall(m_portalService, QString::fromLatin1(kPortalPath),
                                                       QString::fromLatin1(kFileChooserInterface),
                                                       m_request.saving ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"));
    call << parentWindowId(m_window) << m_request.title << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &CinequillFileChooser::portalCallFinished);
    return true;
}

void CinequillFileChooser::portalCallFinished(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // No portal, or one without a file chooser: Qt's dialog instead.
        stopListening();
        if (!askDialog())
            finish({}, {});
        return;
    }
    // Portals older than the handle token answer on a path of their own choosing.
    const QString path = reply.value().path();
    if (path != m_requestPath) {
        stopListening();
        m_requestPath = path;
        QDBusConnection::sessionBus().connect(m_portalService, m_requestPath, QString::fromLatin1(kRequestInterface),
                                              QStringLiteral("Response"), this, SLOT(portalResponse(uint, QVariantMap)));
    }
}

void CinequillFileChooser::portalResponse(uint response, const QVariantMap& results)
{
    stopListening();
    // 0: chosen, 1: cancelled, anything else: the portal could not show its dialog.
    if (response == 0) {
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        finish(QStringLiteral("portal"), uris.isEmpty() ? QUrl() : QUrl(uris.first()));
    } else if (response == 1) {
        finish(QStringLiteral("portal"), {});
    } else if (!askDialog()) {
        finish({}, {});
    }
}

void CinequillFileChooser::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(m_portalService, m_requestPath, QString::fromLatin1(kRequestInterface),
                                             QStringLiteral("Response"), this, SLOT(portalResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

}  // namespace cinequill
