// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/korvana_blueprint_share_model.h"

#include "core/text_trim.h"
#include "store/store_settings.h"
#include "suite/korvana_app_id.h"
#include "suite/korvana_portfolio_graph.h"

namespace korvana {

namespace {
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}
}  // namespace

KorvanaBlueprintShareModel::KorvanaBlueprintShareModel(QObject* parent)
    : QObject(parent)
{
}

void KorvanaBlueprintShareModel::setAppID(const QString& rawValue)
{
    if (rawValue == m_appID)
        return;
    m_appID = rawValue;
    computePackage();
}

void KorvanaBlueprintShareModel::setBlueprintJson(const QString& json)
{
    // Fixed for the presentation: the sheet shows the scene as it was when it opened.
    if (!m_blueprintJson.isEmpty() || json.isEmpty())
        return;
    m_blueprintJson = json;
    m_blueprint = blueprintFromJSON(json.toStdString());
    computePackage();
}

void KorvanaBlueprintShareModel::computePackage()
{
    if (m_blueprint) {
        m_package = KorvanaUGCShareCodec::encode(*m_blueprint);
        const auto app = appIDFromRawValue(m_appID.toStdString());
        const std::string prefix = app ? std::string(displayName(*app)).substr(0, 3) : std::string();
        const RoomLinkHosts hosts{settingValue(KorvanaSetting::roomPreviewHost), settingValue(KorvanaSetting::roomRelayHost)};
        m_invite = KorvanaCloudflareRoomLink::makeInvite(
            prefix, *m_blueprint,
            RoomLinkHosts::fromSettings(hosts.previewHost, hosts.relayHost));
    }
    emit packageChanged();
}

QString KorvanaBlueprintShareModel::title() const
{
    return m_blueprint ? q(m_blueprint->title()) : QString();
}

QString KorvanaBlueprintShareModel::shareCode() const
{
    return q(m_package.shareCode);
}

qint64 KorvanaBlueprintShareModel::compressedBytes() const
{
    return m_package.compressedBytes;
}

QString KorvanaBlueprintShareModel::roomCode() const
{
    return q(m_invite.roomCode);
}

QString KorvanaBlueprintShareModel::previewURL() const
{
    return q(m_invite.previewURL);
}

bool KorvanaBlueprintShareModel::hasImportText(const QString& text)
{
    return !trimmedWhitespace(text.toStdString()).empty();
}

void KorvanaBlueprintShareModel::recordShared()
{
    if (const auto app = appIDFromRawValue(m_appID.toStdString()))
        KorvanaPortfolioGraph::shared().recordBlueprintShared(*app);
}

bool KorvanaBlueprintShareModel::load(const QString& text)
{
    const auto blueprint = KorvanaUGCShareCodec::decode(text.toStdString());
    if (!blueprint) {
        m_statusBanner = QStringLiteral("Invalid or incomplete KV3D share code.");
        emit statusBannerChanged();
        return false;
    }
    recordShared();
    const auto json = blueprintToJSON(*blueprint);
    m_statusBanner = QStringLiteral("Loaded \"") + q(blueprint->title()) + QStringLiteral("\"!");
    emit statusBannerChanged();
    emit imported(json ? q(*json) : QString(), q(blueprint->title()));
    return true;
}

}  // namespace korvana
