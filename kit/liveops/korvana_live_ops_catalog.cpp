// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/korvana_live_ops_catalog.h"

#include "store/store_settings.h"

#include <QJSEngine>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>

namespace korvana {

namespace {
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}
}  // namespace

KorvanaLiveOpsCatalog& KorvanaLiveOpsCatalog::shared()
{
    static auto* catalog = new KorvanaLiveOpsCatalog();  // lives for the process
    return *catalog;
}

KorvanaLiveOpsCatalog* KorvanaLiveOpsCatalog::create(QQmlEngine*, QJSEngine*)
{
    KorvanaLiveOpsCatalog* catalog = &shared();
    QJSEngine::setObjectOwnership(catalog, QJSEngine::CppOwnership);
    return catalog;
}

KorvanaLiveOpsCatalog::KorvanaLiveOpsCatalog(QObject* parent)
    : QObject(parent)
{
    const LiveOpsCatalogPayload season = builtInLiveOpsSeason();
    m_seasonTitle = season.seasonTitle;
    m_drops = season.drops;
}

KorvanaLiveOpsCatalog::~KorvanaLiveOpsCatalog() = default;

QString KorvanaLiveOpsCatalog::seasonTitle() const
{
    return q(m_seasonTitle);
}

QVariantList KorvanaLiveOpsCatalog::dropsForQml() const
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(m_drops.size()));
    for (const auto& d : m_drops) {
        list.append(QVariantMap{
            {QStringLiteral("id"), q(d.id)},
            {QStringLiteral("title"), q(d.title)},
            {QStringLiteral("subtitle"), q(d.subtitle)},
            {QStringLiteral("badge"), q(d.badge)},
            {QStringLiteral("presetKey"), q(d.presetKey)},
            {QStringLiteral("priceLabel"), q(d.priceLabel)},
        });
    }
    return list;
}

QUrl KorvanaLiveOpsCatalog::defaultEndpoint() const
{
    return QUrl(QStringLiteral("https://") + QString::fromStdString(settingValue(KorvanaSetting::webHubHost)) + QStringLiteral("/api/liveops-catalog.json"));
}

void KorvanaLiveOpsCatalog::setTimeoutMs(int ms)
{
    m_timeoutMs = std::max(ms, 1);
}

void KorvanaLiveOpsCatalog::refreshFromCloudflare(const QUrl& endpoint)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(endpoint);
    // The transfer timeout counts from the last byte that moved, so a server that drips a byte
    // now and then would hold the request open for ever; the timer ends it when the whole
    // time is up, whatever has arrived by then.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_network->get(request);
    QTimer::singleShot(m_timeoutMs, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > kMaxBodyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        bool applied = false;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200) {
            const QByteArray body = reply->readAll();
            if (auto payload = decodeLiveOpsCatalogPayload(std::string_view(body.constData(), body.size()));
                payload && !payload->drops.empty()) {
                apply(*payload);
                applied = true;
            }
        }
        emit refreshFinished(applied);
    });
}

void KorvanaLiveOpsCatalog::apply(const LiveOpsCatalogPayload& payload)
{
    // Title first, then drops; each notifies.
    m_seasonTitle = payload.seasonTitle;
    emit seasonTitleChanged();
    m_drops = payload.drops;
    emit dropsChanged();
}

}  // namespace korvana
