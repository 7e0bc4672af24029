// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/korvana_ecosystem_hub_model.h"

#include "liveops/korvana_ecosystem_portals.h"
#include "store/store_settings.h"

#include <QUrl>
#include <QVariantMap>

#include <chrono>

namespace korvana {

namespace {
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}
}  // namespace

KorvanaEcosystemHubModel::KorvanaEcosystemHubModel(QObject* parent)
    : QObject(parent)
{
    for (const auto& p : KorvanaEcosystemPortals::allDestinations(settingValue(KorvanaSetting::webHubHost))) {
        m_portals.append(QVariantMap{
            {QStringLiteral("id"), q(p.id)},
            {QStringLiteral("title"), q(p.title)},
            {QStringLiteral("doorwayPitch"), q(p.doorwayPitch)},
            {QStringLiteral("icon"), q(p.icon)},
            {QStringLiteral("accentHex"), q(p.accentHex)},
            {QStringLiteral("urlScheme"), q(p.urlScheme)},
            {QStringLiteral("webPreviewURL"), q(p.webPreviewURL)},
            {QStringLiteral("hasPreview"), isOpenableUrl(q(p.webPreviewURL))},
        });
    }
}

void KorvanaEcosystemHubModel::setCurrentApp(const QString& rawValue)
{
    if (rawValue == m_currentApp)
        return;
    m_currentApp = rawValue;
    emit currentAppChanged();
    reloadContracts();
}

QString KorvanaEcosystemHubModel::seedID() const
{
    return m_contracts.empty() ? QString() : q(m_contracts.front().seedID);
}

QVariantList KorvanaEcosystemHubModel::contractsForQml() const
{
    QVariantList list;
    for (const auto& c : m_contracts) {
        list.append(QVariantMap{
            {QStringLiteral("id"), q(c.id)},
            {QStringLiteral("title"), q(c.title)},
            {QStringLiteral("rewardPoints"), static_cast<qlonglong>(c.rewardPoints)},
            {QStringLiteral("seedID"), q(c.seedID)},
            {QStringLiteral("completed"), c.completed},
        });
    }
    return list;
}

QVariantList KorvanaEcosystemHubModel::portalsForQml() const
{
    return m_portals;
}

void KorvanaEcosystemHubModel::reloadContracts()
{
    m_contracts = KorvanaDailyContractEngine::contractsForToday(m_currentApp.toStdString(),
                                                                std::chrono::system_clock::now());
    emit contractsChanged();
}

void KorvanaEcosystemHubModel::toggleContract(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_contracts.size())
        return;
    m_contracts[static_cast<size_t>(index)].completed = !m_contracts[static_cast<size_t>(index)].completed;
    emit contractsChanged();
    emit contractToggled(index);
}

bool KorvanaEcosystemHubModel::isOpenableUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

}  // namespace korvana
