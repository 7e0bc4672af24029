// SPDX-License-Identifier: GPL-3.0-or-later
#include "bonjour/korvana_bonjour_bridge.h"

#include "bonjour/dns_sd.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <string>
#include <string_view>

namespace korvana {
namespace {

// A peer that does not read what we send would make its output queue grow with every
// broadcast; past this much unsent data it gets no further messages.
constexpr qint64 maxUnsentBytes = 1 << 20;

// After accept fails (out of file descriptors, say) the listener waits this long before it
// tries again, twice as long after each further failure, up to the maximum.
constexpr int minAcceptBackoffMs = 50;
constexpr int maxAcceptBackoffMs = 2000;

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += more + 1;
    }
    return true;
}

// Objects are released with deleteLater because stop() may run inside one of their own signals
// (a receive action that stops the bridge, say). They stay children of the bridge until then.
void release(QObject* object, QObject* bridge)
{
    QObject::disconnect(object, nullptr, bridge, nullptr);
    object->deleteLater();
}

}  // namespace

KorvanaBonjourBridge::KorvanaBonjourBridge(QObject* parent) : QObject(parent), m_acceptRetry(new QTimer(this))
{
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_listener)
            m_listener->resumeAccepting();
    });
}

KorvanaBonjourBridge::~KorvanaBonjourBridge()
{
    // Released quietly: no status changes, no signals into a half-destroyed bridge.
    for (QObject* child : children())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (m_advertisement)
        m_advertisement->cancel();
    if (m_browser)
        m_browser->cancel();
    for (const Connection& c : m_connections)
        c.socket->abort();
}

QVariant KorvanaBonjourBridge::lastSyncedBlueprintTitleValue() const
{
    return m_lastSyncedBlueprintTitle ? QVariant(*m_lastSyncedBlueprintTitle) : QVariant();
}

quint16 KorvanaBonjourBridge::listenPort() const
{
    return m_listener && m_listener->isListening() ? m_listener->serverPort() : 0;
}

void KorvanaBonjourBridge::startHost(const QString& deviceLabel, ReceiveAction onReceive)
{
    stop();
    m_onReceive = std::move(onReceive);

    auto* listener = new QTcpServer(this);
    if (!listener->listen(QHostAddress::Any, 0)) {
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + listener->errorString());
        delete listener;
        return;
    }
    QString error;
    auto advertisement = DnsSdAdvertisement::create(deviceLabel, QString::fromLatin1(serviceType),
                                                    listener->serverPort(), &error);
    if (!advertisement) {
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + error);
        delete listener;
        return;
    }
    m_listener = listener;
    m_advertisement = advertisement.release();
    m_advertisement->setParent(this);

    connect(m_listener, &QTcpServer::newConnection, this, &KorvanaBonjourBridge::accept);
    connect(m_listener, &QTcpServer::acceptError, this, &KorvanaBonjourBridge::onAcceptError);
    connect(m_advertisement, &DnsSdAdvertisement::established, this, [this](const QString& name) {
        setAdvertisedName(name);
        setIsHosting(true);
        setLastStatus(QStringLiteral("Hosting Live Sync (") + name + QStringLiteral(")"));
    });
    connect(m_advertisement, &DnsSdAdvertisement::renamed, this, &KorvanaBonjourBridge::setAdvertisedName);
    connect(m_advertisement, &DnsSdAdvertisement::failed, this, [this](const QString& description) {
        // Without the advertisement nobody finds this host: stop taking new peers. Accepted
        // connections stay until stop().
        m_listener->close();
        setIsHosting(false);
        setLastStatus(QStringLiteral("Host stopped: ") + description);
    });

    setAdvertisedName(m_advertisement->name());
    setIsHosting(true);
    setLastStatus(QStringLiteral("Starting Bonjour Host (") + deviceLabel + QStringLiteral(")..."));
}

void KorvanaBonjourBridge::accept()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* socket = m_listener->nextPendingConnection();
        m_acceptBackoffMs = 0;
        if (int(m_connections.size()) >= maxOpenConnections)
            closeLongestIdleConnection();
        socket->setParent(this);
        // Qt then holds at most one read's worth of a connection's data: a flood from a peer
        // waits in the kernel instead of growing our memory.
        socket->setReadBufferSize(maxReadBytes);
        m_connections.push_back({socket, ++m_activityClock});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A peer that has gone leaves a count behind, not a socket.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (const auto it = findConnection(socket); it != m_connections.end())
                closeConnection(it);
        });
        emit connectionCountChanged();
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void KorvanaBonjourBridge::onAcceptError()
{
    if (!m_listener)
        return;
    // Trying again at once would fail again at once, for as long as the cause lasts (every
    // file descriptor taken): wait, longer after each failure. Connections that end in the
    // meantime give their descriptors back.
    m_listener->pauseAccepting();
    m_acceptBackoffMs = std::clamp(m_acceptBackoffMs * 2, minAcceptBackoffMs, maxAcceptBackoffMs);
    m_acceptRetry->start(m_acceptBackoffMs);
}

std::vector<KorvanaBonjourBridge::Connection>::iterator KorvanaBonjourBridge::findConnection(QTcpSocket* socket)
{
    return std::find_if(m_connections.begin(), m_connections.end(),
                        [socket](const Connection& c) { return c.socket == socket; });
}

void KorvanaBonjourBridge::closeConnection(std::vector<Connection>::iterator it)
{
    QTcpSocket* socket = it->socket;
    m_connections.erase(it);
    ++m_closedConnections;
    release(socket, this);
    socket->abort();
}

void KorvanaBonjourBridge::closeLongestIdleConnection()
{
    const auto idlest = std::min_element(m_connections.begin(), m_connections.end(),
                                         [](const Connection& a, const Connection& b) { return a.lastActivity < b.lastActivity; });
    if (idlest != m_connections.end())
        closeConnection(idlest);
}

void KorvanaBonjourBridge::readFrom(QTcpSocket* socket)
{
    if (const auto it = findConnection(socket); it != m_connections.end())
        it->lastActivity = ++m_activityClock;
    while (socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(maxReadBytes);
        if (chunk.isEmpty())
            return;
        // Each read stands alone: bytes are never joined with those of another read.
        if (const auto blueprint = decodeFramedPacket(chunk)) {
            const QString title = QString::fromStdString(blueprint->title());
            setLastSyncedBlueprintTitle(title);
            setLastStatus(QStringLiteral("Synced live: ") + title);
            if (m_onReceive) {
                const ReceiveAction action = m_onReceive;  // the action may replace itself
                action(*blueprint);
            }
            // The action may have stopped or restarted the bridge, closing this connection.
            if (findConnection(socket) == m_connections.end())
                return;
        }
    }
}

BlueprintSharePackage KorvanaBonjourBridge::broadcastBlueprint(const Korvana3DBlueprint& blueprint)
{
    BlueprintSharePackage package = KorvanaUGCShareCodec::encode(blueprint);
    if (!package.isValid)
        return package;
    QByteArray message = QByteArray::fromStdString(package.shareCode);
    message.append('\n');
    for (const Connection& c : m_connections) {
        // Send failures are ignored; a peer that is gone or reads nothing is skipped.
        if (c.socket->state() == QAbstractSocket::ConnectedState && c.socket->bytesToWrite() < maxUnsentBytes)
            c.socket->write(message);
    }
    setLastSyncedBlueprintTitle(QString::fromStdString(blueprint.title()));
    setLastStatus(QStringLiteral("Broadcasted %1 B to %2 peer(s)")
                      .arg(qint64(package.compressedBytes))
                      .arg(connectionCount()));
    return package;
}

void KorvanaBonjourBridge::startBrowsing(ReceiveAction onReceive)
{
    m_onReceive = std::move(onReceive);
    QString error;
    auto browser = DnsSdBrowse::create(QString::fromLatin1(serviceType), &error);
    if (m_browser) {
        m_browser->cancel();
        release(m_browser, this);
        m_browser = nullptr;
    }
    if (!browser) {
        setIsBrowsing(false);
        setLastStatus(QStringLiteral("Bonjour unavailable: ") + error);
        return;
    }
    m_browser = browser.release();
    m_browser->setParent(this);
    connect(m_browser, &DnsSdBrowse::servicesChanged, this, &KorvanaBonjourBridge::onBrowseResults);
    connect(m_browser, &DnsSdBrowse::failed, this, [this](const QString& description) {
        setIsBrowsing(false);
        setLastStatus(QStringLiteral("Browsing stopped: ") + description);
    });
    setIsBrowsing(true);
    setLastStatus(QStringLiteral("Scanning local Wi-Fi..."));
}

void KorvanaBonjourBridge::onBrowseResults(const QStringList& names)
{
    QList<BonjourPeerSummary> peers;
    peers.reserve(names.size());
    for (const QString& name : names)
        peers.append(BonjourPeerSummary{name, name});
    setDiscoveredPeers(peers);
    setLastStatus(peers.isEmpty() ? QStringLiteral("Scanning Wi-Fi for Korvana Mac/iPad...")
                                  : QStringLiteral("Found %1 Korvana device(s)").arg(peers.size()));
}

void KorvanaBonjourBridge::stop()
{
    if (m_listener) {
        m_listener->close();
        release(m_listener, this);
        m_listener = nullptr;
    }
    if (m_advertisement) {
        m_advertisement->cancel();
        release(m_advertisement, this);
        m_advertisement = nullptr;
    }
    if (m_browser) {
        m_browser->cancel();
        release(m_browser, this);
        m_browser = nullptr;
    }
    m_acceptRetry->stop();
    m_acceptBackoffMs = 0;
    const bool hadConnections = connectionCount() > 0;
    for (const Connection& c : m_connections) {
        release(c.socket, this);
        c.socket->abort();
    }
    m_connections.clear();
    m_closedConnections = 0;
    if (hadConnections)
        emit connectionCountChanged();
    setIsHosting(false);
    setIsBrowsing(false);
    setAdvertisedName(QString());
    setLastStatus(QStringLiteral("Local Sync Idle"));
}

std::optional<Korvana3DBlueprint> KorvanaBonjourBridge::decodeFramedPacket(QByteArrayView bytes)
{
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    if (!isValidUtf8(text))
        return std::nullopt;
    return KorvanaUGCShareCodec::decode(text);
}

void KorvanaBonjourBridge::setIsHosting(bool on)
{
    if (m_isHosting == on)
        return;
    m_isHosting = on;
    emit isHostingChanged();
}

void KorvanaBonjourBridge::setIsBrowsing(bool on)
{
    if (m_isBrowsing == on)
        return;
    m_isBrowsing = on;
    emit isBrowsingChanged();
}

void KorvanaBonjourBridge::setDiscoveredPeers(const QList<BonjourPeerSummary>& peers)
{
    if (m_discoveredPeers == peers)
        return;
    m_discoveredPeers = peers;
    emit discoveredPeersChanged();
}

void KorvanaBonjourBridge::setLastSyncedBlueprintTitle(const std::optional<QString>& title)
{
    if (m_lastSyncedBlueprintTitle == title)
        return;
    m_lastSyncedBlueprintTitle = title;
    emit lastSyncedBlueprintTitleChanged();
}

void KorvanaBonjourBridge::setLastStatus(const QString& text)
{
    if (m_lastStatus == text)
        return;
    m_lastStatus = text;
    emit lastStatusChanged();
}

void KorvanaBonjourBridge::setAdvertisedName(const QString& name)
{
    if (m_advertisedName == name)
        return;
    m_advertisedName = name;
    emit advertisedNameChanged();
}

}  // namespace korvana
