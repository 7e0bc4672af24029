// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaEcosystemHubModel: what the ecosystem hub sheet shows besides the shared catalog: the
// day's three contracts (ticks live only as long as this object, i.e. one showing of the
// sheet) and the walk-in portals.
//
//   KorvanaEcosystemHubModel { id: hub; currentApp: "com.korvana.sonvarapro" }
//   hub.toggleContract(0)     // ticks it and plays the confirmation cue
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "liveops/korvana_daily_contract_engine.h"

#include <vector>

namespace korvana {

class KorvanaEcosystemHubModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The product's raw value (KorvanaAppID); setting it recomputes the contracts.
    Q_PROPERTY(QString currentApp READ currentApp WRITE setCurrentApp NOTIFY currentAppChanged FINAL)
    Q_PROPERTY(QString seedID READ seedID NOTIFY contractsChanged FINAL)
    // Maps with id, title, rewardPoints, seedID, completed.
    Q_PROPERTY(QVariantList contracts READ contractsForQml NOTIFY contractsChanged FINAL)
    // Maps with the seven portal fields plus hasPreview (the preview URL parses).
    Q_PROPERTY(QVariantList portals READ portalsForQml CONSTANT FINAL)

public:
    explicit KorvanaEcosystemHubModel(QObject* parent = nullptr);

    QString currentApp() const { return m_currentApp; }
    void setCurrentApp(const QString& rawValue);
    QString seedID() const;
    const std::vector<DailyStudioContract>& contracts() const { return m_contracts; }
    QVariantList contractsForQml() const;
    QVariantList portalsForQml() const;

    // contracts = today's three (UTC), all unticked.
    Q_INVOKABLE void reloadContracts();
    // Flips one contract's tick and plays the confirmation cue, ticking or unticking.
    Q_INVOKABLE void toggleContract(int index);
    // True for an absolute URL with a scheme and a host.
    Q_INVOKABLE static bool isOpenableUrl(const QString& text);

signals:
    void currentAppChanged();
    void contractsChanged();
    void contractToggled(int index);

private:
    QString m_currentApp;
    std::vector<DailyStudioContract> m_contracts;
    QVariantList m_portals;
};

}  // namespace korvana
