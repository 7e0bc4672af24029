// SPDX-License-Identifier: GPL-3.0-or-later
//
// DNS-SD (mDNS service discovery) on the local network, as the live-sync bridge needs it: one
// advertised service, and a browse that keeps the names of the services of one type. Both run
// on the calling thread's Qt event loop and report through signals queued to that loop, so a
// slot may freely destroy the object (through deleteLater) or change any state.
//
//   QString error;
//   auto ad = korvana::DnsSdAdvertisement::create("Den", "_korvana-sync._tcp", 50123, &error);
//   if (!ad) qWarning() << "no mDNS responder:" << error;
//   QObject::connect(ad.get(), &DnsSdAdvertisement::established, [](const QString& usedName) {});
//
// Service names are text from the network: they are carried as they are, never interpreted.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace korvana {

class DnsSdAdvertisement : public QObject {
    Q_OBJECT
public:
    // Starts advertising `name` for `type` (e.g. "_korvana-sync._tcp") on `port` in the default
    // domain, without TXT data. Returns nullptr and sets *error when the mDNS responder cannot
    // be reached or refuses the service (an invalid name, for one).
    static std::unique_ptr<DnsSdAdvertisement> create(const QString& name, const QString& type, quint16 port,
                                                      QString* error);
    ~DnsSdAdvertisement() override;

    // The name actually advertised: `name`, or the alternative picked after a name conflict.
    virtual QString name() const = 0;
    // Withdraws the service at once; no signal follows. The object may then be deleted later.
    virtual void cancel() = 0;

signals:
    // The service is registered on the network under `name`.
    void established(const QString& name);
    // Another device owns the name; the advertisement continues under `newName`.
    void renamed(const QString& newName);
    // The advertisement has ended for good (the responder went away, for one).
    void failed(const QString& description);

protected:
    DnsSdAdvertisement() = default;
};

class DnsSdBrowse : public QObject {
    Q_OBJECT
public:
    // Starts listing the services of `type` in the default domain. Returns nullptr and sets
    // *error when the mDNS responder cannot be reached.
    static std::unique_ptr<DnsSdBrowse> create(const QString& type, QString* error);
    ~DnsSdBrowse() override;

    // The distinct names of the services seen now, in the order they first appeared.
    virtual QStringList serviceNames() const = 0;
    // Ends the browse at once; no signal follows. The object may then be deleted later.
    virtual void cancel() = 0;

signals:
    // A service appeared or disappeared; `names` is serviceNames() after the change.
    void servicesChanged(const QStringList& names);
    // The browse has ended for good (the responder went away, for one).
    void failed(const QString& description);

protected:
    DnsSdBrowse() = default;
};

}  // namespace korvana
