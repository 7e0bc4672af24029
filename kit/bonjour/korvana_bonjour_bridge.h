// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaBonjourBridge: nearby live sync of blueprints without a server. A host advertises the
// DNS-SD service "_korvana-sync._tcp" under a device label, accepts TCP connections, sends the
// blueprint it is given to every connected peer and applies whatever blueprint a peer sends; a
// browser lists the hosts that advertise the service. On the wire one message is a share code
// followed by a line feed, nothing else. Every step is reported in `lastStatus`, and every event
// (network, DNS-SD, the receive action) happens on the thread that owns the bridge.
//
//   korvana::KorvanaBonjourBridge bridge;
//   bridge.startHost("Den", [](const korvana::Korvana3DBlueprint& b) { /* apply b */ });
//   // lastStatus: "Starting Bonjour Host (Den)..." then "Hosting Live Sync (Den)"
//   bridge.broadcastBlueprint(room);    // "Broadcasted 612 B to 2 peer(s)"
//   bridge.stop();                      // "Local Sync Idle"
#pragma once

#include "blueprint/korvana_3d_blueprint.h"
#include "share/share_codec.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace korvana {

class DnsSdAdvertisement;
class DnsSdBrowse;

// One host seen while browsing. Both fields hold the advertised service name: text from the
// network, shown as it is.
struct BonjourPeerSummary {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
public:
    QString id;
    QString name;
    bool operator==(const BonjourPeerSummary&) const = default;
};

class KorvanaBonjourBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isHosting READ isHosting NOTIFY isHostingChanged FINAL)
    Q_PROPERTY(bool isBrowsing READ isBrowsing NOTIFY isBrowsingChanged FINAL)
    Q_PROPERTY(QList<korvana::BonjourPeerSummary> discoveredPeers READ discoveredPeers NOTIFY discoveredPeersChanged FINAL)
    // The title as text, or undefined while nothing has been sent or received.
    Q_PROPERTY(QVariant lastSyncedBlueprintTitle READ lastSyncedBlueprintTitleValue
                   NOTIFY lastSyncedBlueprintTitleChanged FINAL)
    Q_PROPERTY(QString lastStatus READ lastStatus NOTIFY lastStatusChanged FINAL)
    // The service name actually advertised (the label, or the alternative picked after a name
    // conflict on the network); empty while not hosting.
    Q_PROPERTY(QString advertisedName READ advertisedName NOTIFY advertisedNameChanged FINAL)
    // Accepted connections, including those whose peer has gone (or that were closed to make
    // room, see maxOpenConnections), until stop().
    Q_PROPERTY(int connectionCount READ connectionCount NOTIFY connectionCountChanged FINAL)

public:
    using ReceiveAction = std::function<void(const Korvana3DBlueprint&)>;

    static constexpr const char* serviceType = "_korvana-sync._tcp";
    // The most bytes taken from a connection at once; each read is decoded on its own.
    static constexpr qint64 maxReadBytes = 8192;
    // Open connections at most: a newcomer beyond this closes the connection that has been
    // idle the longest (no data from it for the longest time).
    static constexpr int maxOpenConnections = 64;

    explicit KorvanaBonjourBridge(QObject* parent = nullptr);
    ~KorvanaBonjourBridge() override;

    bool isHosting() const { return m_isHosting; }
    bool isBrowsing() const { return m_isBrowsing; }
    QList<BonjourPeerSummary> discoveredPeers() const { return m_discoveredPeers; }
    std::optional<QString> lastSyncedBlueprintTitle() const { return m_lastSyncedBlueprintTitle; }
    QVariant lastSyncedBlueprintTitleValue() const;
    QString lastStatus() const { return m_lastStatus; }
    QString advertisedName() const { return m_advertisedName; }

    // The TCP port peers connect to, 0 while there is no listener.
    quint16 listenPort() const;
    int connectionCount() const { return int(m_connections.size()) + m_closedConnections; }
    // The connections still open.
    int openConnectionCount() const { return int(m_connections.size()); }

    // Stops everything first, then listens on a free TCP port and advertises it as deviceLabel.
    // onReceive is called with every blueprint a peer sends.
    void startHost(const QString& deviceLabel, ReceiveAction onReceive = {});
    // Lists the hosts on the network in discoveredPeers; a running host keeps running.
    void startBrowsing(ReceiveAction onReceive = {});
    // Sends the blueprint's share code to every accepted connection. A blueprint that may not be
    // shared (see the package's validation notes) is not sent and changes nothing.
    BlueprintSharePackage broadcastBlueprint(const Korvana3DBlueprint& blueprint);
    // Ends hosting and browsing and closes every connection; the peer list, the last title and
    // the receive action are kept.
    void stop();

    // One received read: UTF-8 text holding a share code (surrounding white space allowed).
    static std::optional<Korvana3DBlueprint> decodeFramedPacket(QByteArrayView bytes);

signals:
    void isHostingChanged();
    void isBrowsingChanged();
    void discoveredPeersChanged();
    void lastSyncedBlueprintTitleChanged();
    void lastStatusChanged();
    void advertisedNameChanged();
    void connectionCountChanged();

private:
    void setIsHosting(bool on);
    void setIsBrowsing(bool on);
    void setDiscoveredPeers(const QList<BonjourPeerSummary>& peers);
    void setLastSyncedBlueprintTitle(const std::optional<QString>& title);
    void setLastStatus(const QString& text);
    void setAdvertisedName(const QString& name);

    struct Connection {
        QTcpSocket* socket;
        quint64 lastActivity;  // m_activityClock when data last came (or when accepted)
    };

    void accept();
    void onAcceptError();
    void readFrom(QTcpSocket* socket);
    std::vector<Connection>::iterator findConnection(QTcpSocket* socket);
    // Releases an open connection; it stays counted in connectionCount.
    void closeConnection(std::vector<Connection>::iterator it);
    void closeLongestIdleConnection();
    void onBrowseResults(const QStringList& names);

    QTcpServer* m_listener = nullptr;
    DnsSdAdvertisement* m_advertisement = nullptr;
    DnsSdBrowse* m_browser = nullptr;
    std::vector<Connection> m_connections;  // the open ones, in order of arrival
    int m_closedConnections = 0;            // those that ended since startHost
    quint64 m_activityClock = 0;
    QTimer* m_acceptRetry = nullptr;        // resumes accepting after a failed accept
    int m_acceptBackoffMs = 0;
    ReceiveAction m_onReceive;

    bool m_isHosting = false;
    bool m_isBrowsing = false;
    QList<BonjourPeerSummary> m_discoveredPeers;
    std::optional<QString> m_lastSyncedBlueprintTitle;
    QString m_lastStatus = QStringLiteral("Local Sync Idle");
    QString m_advertisedName;
};

}  // namespace korvana
