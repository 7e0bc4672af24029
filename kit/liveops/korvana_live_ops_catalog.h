// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaLiveOpsCatalog: the current season of featured drops. It starts with the built-in
// season and takes the one the suite's web hub publishes when a fetch succeeds; any failure
// leaves the current season in place. One shared instance, used on the UI thread, also the
// QML singleton of the same name.
//
//   auto& catalog = korvana::KorvanaLiveOpsCatalog::shared();
//   catalog.refreshFromCloudflare(catalog.defaultEndpoint());   // asynchronous
#pragma once

#include "liveops/live_ops_catalog_payload.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;

namespace korvana {

class KorvanaLiveOpsCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY seasonTitleChanged FINAL)
    // Each drop as a map with the keys id, title, subtitle, badge, presetKey and priceLabel.
    Q_PROPERTY(QVariantList drops READ dropsForQml NOTIFY dropsChanged FINAL)
    Q_PROPERTY(QUrl defaultEndpoint READ defaultEndpoint CONSTANT FINAL)

public:
    static KorvanaLiveOpsCatalog& shared();
    static KorvanaLiveOpsCatalog* create(QQmlEngine*, QJSEngine*);

    // A catalog of its own, for tests; the application uses shared().
    explicit KorvanaLiveOpsCatalog(QObject* parent = nullptr);
    ~KorvanaLiveOpsCatalog() override;

    QString seasonTitle() const;
    const std::vector<LiveOpsFeaturedDrop>& drops() const { return m_drops; }
    QVariantList dropsForQml() const;

    // "https://" + the web hub host setting + "/api/liveops-catalog.json".
    QUrl defaultEndpoint() const;

    // GET that ends timeoutMs() after it started, however the server answers; applied only for
    // status 200 with a payload that decodes and has drops. Overlapping refreshes are all
    // applied in the order they complete.
    Q_INVOKABLE void refreshFromCloudflare(const QUrl& endpoint);

    static constexpr int kDefaultTimeoutMs = 4000;
    int timeoutMs() const { return m_timeoutMs; }
    // For refreshes started from now on; at least 1 ms.
    void setTimeoutMs(int ms);

    // Bodies larger than this are abandoned: no real catalog comes near it.
    static constexpr qint64 kMaxBodyBytes = 1 << 20;

signals:
    void seasonTitleChanged();
    void dropsChanged();
    // Emitted when a refresh ends, whether or not it changed anything (tests wait on it).
    void refreshFinished(bool applied);

private:
    void apply(const LiveOpsCatalogPayload& payload);

    std::string m_seasonTitle;
    std::vector<LiveOpsFeaturedDrop> m_drops;
    QNetworkAccessManager* m_network = nullptr;
    int m_timeoutMs = kDefaultTimeoutMs;
};

}  // namespace korvana
