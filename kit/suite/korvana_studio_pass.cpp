// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_studio_pass.h"

#include "suite/korvana_portfolio_graph.h"

#include <QDesktopServices>
#include <QUrl>

namespace korvana {

namespace {

QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

KorvanaStudioPass::KorvanaStudioPass(QObject* parent) : QObject(parent) {}

QString KorvanaStudioPass::currentApp() const
{
    return fromView(rawValue(m_currentApp));
}

void KorvanaStudioPass::setCurrentApp(const QString& raw)
{
    const auto app = appIDFromRawValue(raw.toStdString());
    if (!app || *app == m_currentApp)
        return;
    m_currentApp = *app;
    emit currentAppChanged();
}

QString KorvanaStudioPass::headerText() const
{
    return QStringLiteral("%1 of %2 cross-app studio finishes unlocked via private iCloud Sync. Zero ads, zero tracking.")
        .arg(m_snapshot.unlockedCount)
        .arg(m_snapshot.rewards.size());
}

QVariantList KorvanaStudioPass::rewards() const
{
    QVariantList out;
    for (const CrossAppReward& r : m_snapshot.rewards) {
        out << QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(r.id)},
            {QStringLiteral("rewardTitle"), QString::fromStdString(r.rewardTitle)},
            {QStringLiteral("requirementText"), QString::fromStdString(r.requirementText)},
            {QStringLiteral("isUnlocked"), r.isUnlocked},
            {QStringLiteral("sourceApp"), fromView(rawValue(r.sourceApp))},
            {QStringLiteral("targetApp"), fromView(rawValue(r.targetApp))},
            {QStringLiteral("targetAppName"), fromView(displayName(r.targetApp))},
        };
    }
    return out;
}

QVariantList KorvanaStudioPass::discoveryCards() const
{
    QVariantList out;
    for (const CrossAppDiscoveryCard& c : m_snapshot.discoveryCards) {
        out << QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(c.id)},
            {QStringLiteral("app"), fromView(rawValue(c.app))},
            {QStringLiteral("displayName"), fromView(displayName(c.app))},
            {QStringLiteral("iconSymbol"), fromView(iconSymbol(c.app))},
            {QStringLiteral("perkSubtitle"), QString::fromStdString(c.perkSubtitle)},
            {QStringLiteral("appStoreURL"), QString::fromStdString(c.appStoreURL)},
        };
    }
    return out;
}

void KorvanaStudioPass::takeSnapshot()
{
    KorvanaPortfolioGraph& graph = m_graph ? *m_graph : KorvanaPortfolioGraph::shared();
    m_snapshot = graph.recordVisit(m_currentApp);
    m_hasSnapshot = true;
    emit snapshotChanged();
}

bool KorvanaStudioPass::openStoreURL(const QString& url)
{
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != QLatin1String("https") || link.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(link);
}

}  // namespace korvana
