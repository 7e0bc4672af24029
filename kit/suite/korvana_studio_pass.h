// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaStudioPass: what the studio pass sheet shows, as QML reads it. takeSnapshot() records a
// visit of the current product in the portfolio graph and keeps the evaluated result (header
// text, the 12 rewards, up to 8 discovery cards) until the next call; the sheet calls it each
// time it opens, so the view stays fixed while it is open.
//
//   KorvanaStudioPass { id: pass; currentApp: "com.korvana.sonvarapro" }
//   pass.takeSnapshot()
//   pass.headerText   // "0 of 12 cross-app studio finishes unlocked via private iCloud Sync. ..."
#pragma once

#include "suite/cross_app_reward.h"
#include "suite/korvana_app_id.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class KorvanaPortfolioGraph;

class KorvanaStudioPass : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // Raw value of the product the sheet is shown in; unknown raw values are refused.
    Q_PROPERTY(QString currentApp READ currentApp WRITE setCurrentApp NOTIFY currentAppChanged FINAL)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged FINAL)
    Q_PROPERTY(int unlockedCount READ unlockedCount NOTIFY snapshotChanged FINAL)
    Q_PROPERTY(int rewardCount READ rewardCount NOTIFY snapshotChanged FINAL)
    Q_PROPERTY(QString headerText READ headerText NOTIFY snapshotChanged FINAL)
    // Maps: id, rewardTitle, requirementText, isUnlocked, sourceApp, targetApp (raw values),
    // targetAppName (display name).
    Q_PROPERTY(QVariantList rewards READ rewards NOTIFY snapshotChanged FINAL)
    // Maps: id, app (raw value), displayName, iconSymbol, perkSubtitle, appStoreURL.
    Q_PROPERTY(QVariantList discoveryCards READ discoveryCards NOTIFY snapshotChanged FINAL)

public:
    explicit KorvanaStudioPass(QObject* parent = nullptr);

    // Where visits are recorded; the shared graph unless set.
    void setPortfolioGraph(KorvanaPortfolioGraph* graph) { m_graph = graph; }

    QString currentApp() const;
    void setCurrentApp(const QString& raw);
    bool hasSnapshot() const { return m_hasSnapshot; }
    int unlockedCount() const { return static_cast<int>(m_snapshot.unlockedCount); }
    int rewardCount() const { return static_cast<int>(m_snapshot.rewards.size()); }
    QString headerText() const;
    QVariantList rewards() const;
    QVariantList discoveryCards() const;
    const PortfolioGraphSnapshot& snapshot() const { return m_snapshot; }

    // Records a visit of currentApp and evaluates the merged profile for it.
    Q_INVOKABLE void takeSnapshot();
    // Opens an https link (a product's store page) in the browser; false for anything else.
    Q_INVOKABLE bool openStoreURL(const QString& url);

signals:
    void currentAppChanged();
    void snapshotChanged();

private:
    KorvanaPortfolioGraph* m_graph = nullptr;
    KorvanaAppID m_currentApp = KorvanaAppID::sonvaraPro;
    bool m_hasSnapshot = false;
    PortfolioGraphSnapshot m_snapshot;
};

}  // namespace korvana
