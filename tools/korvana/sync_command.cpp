// SPDX-License-Identifier: GPL-3.0-or-later
//
// korvana sync: nearby live sync from the command line.
//   sync host --label L [--blueprint CODE]   host, print every status and received title, and
//                                            send CODE's blueprint to each peer that connects
//   sync browse                              print the hosts on the network as they change
//   sync send HOST PORT TEXT [--receive]     send one framed message; with --receive, also wait
//                                            for the host's blueprint and print it
// host and browse run until interrupted (Ctrl-C or SIGTERM).
#include "command.h"

#include "bonjour/korvana_bonjour_bridge.h"
#include "share/share_codec.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using korvana::KorvanaBonjourBridge;
using korvana::cli::Args;

constexpr const char* kUsage =
    "usage: korvana sync host --label LABEL [--blueprint CODE]\n"
    "       korvana sync browse\n"
    "       korvana sync send HOST PORT TEXT [--receive]\n";

// Peer names and titles come from the network: control characters are shown escaped so they
// cannot drive the terminal.
std::string printable(const QString& text)
{
    std::string out;
    for (const char c : text.toStdString()) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

void say(const std::string& line)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

// SIGINT and SIGTERM end the event loop cleanly (the service is withdrawn on the way out).
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void quitOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

void printStatusChanges(KorvanaBonjourBridge& bridge)
{
    QObject::connect(&bridge, &KorvanaBonjourBridge::lastStatusChanged, [&bridge] { say(printable(bridge.lastStatus())); });
}

int runHost(const Args& args)
{
    std::optional<QString> label;
    std::optional<korvana::Korvana3DBlueprint> blueprint;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--label" && i + 1 < args.size()) {
            label = QString::fromStdString(args[++i]);
        } else if (args[i] == "--blueprint" && i + 1 < args.size()) {
            blueprint = korvana::KorvanaUGCShareCodec::decode(args[++i]);
            if (!blueprint) {
                std::fprintf(stderr, "korvana sync host: --blueprint is not a share code\n");
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!label) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    KorvanaBonjourBridge bridge;
    printStatusChanges(bridge);
    if (blueprint) {
        // Every newly connected peer gets the room (those connected earlier get it again).
        QObject::connect(&bridge, &KorvanaBonjourBridge::connectionCountChanged, [&bridge, &blueprint] {
            if (bridge.connectionCount() > 0)
                bridge.broadcastBlueprint(*blueprint);
        });
    }
    bridge.startHost(*label, [](const korvana::Korvana3DBlueprint& received) {
        say("received: " + printable(QString::fromStdString(received.title())));
    });
    if (!bridge.isHosting())
        return 1;
    say("listening on TCP port " + std::to_string(bridge.listenPort()));
    // The daemon going away ends hosting for good.
    QObject::connect(&bridge, &KorvanaBonjourBridge::isHostingChanged, [&bridge] {
        if (!bridge.isHosting())
            QCoreApplication::exit(1);
    });
    quitOnSignals();
    return QCoreApplication::exec();
}

int runBrowse(const Args& args)
{
    if (!args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    KorvanaBonjourBridge bridge;
    printStatusChanges(bridge);
    QObject::connect(&bridge, &KorvanaBonjourBridge::discoveredPeersChanged, [&bridge] {
        say("peers: " + std::to_string(bridge.discoveredPeers().size()));
        for (const auto& peer : bridge.discoveredPeers())
            say("  " + printable(peer.name));
    });
    bridge.startBrowsing();
    if (!bridge.isBrowsing())
        return 1;
    QObject::connect(&bridge, &KorvanaBonjourBridge::isBrowsingChanged, [&bridge] {
        if (!bridge.isBrowsing())
            QCoreApplication::exit(1);
    });
    quitOnSignals();
    return QCoreApplication::exec();
}

int runSend(const Args& args)
{
    bool receive = false;
    Args positional;
    for (const auto& a : args) {
        if (a == "--receive")
            receive = true;
        else
            positional.push_back(a);
    }
    bool portOk = false;
    const int port = positional.size() == 3 ? QString::fromStdString(positional[1]).toInt(&portOk) : 0;
    if (!portOk || port <= 0 || port > 65535) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QTcpSocket socket;
    socket.connectToHost(QString::fromStdString(positional[0]), quint16(port));
    if (!socket.waitForConnected(10000)) {
        std::fprintf(stderr, "korvana sync send: %s\n", socket.errorString().toStdString().c_str());
        return 1;
    }
    QByteArray message = QByteArray::fromStdString(positional[2]);
    message.append('\n');
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(10000)) {
            std::fprintf(stderr, "korvana sync send: %s\n", socket.errorString().toStdString().c_str());
            return 1;
        }
    }
    if (!receive) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(10000);
        return 0;
    }
    // The host's message: one read of at most 8,192 bytes, decoded on its own. It may already
    // have come while our own message was going out.
    qint64 got = 0;
    while (socket.bytesAvailable() > 0 || socket.waitForReadyRead(15000)) {
        const QByteArray chunk = socket.read(KorvanaBonjourBridge::maxReadBytes);
        got += chunk.size();
        if (const auto blueprint = KorvanaBonjourBridge::decodeFramedPacket(chunk)) {
            say("received: " + printable(QString::fromStdString(blueprint->title())));
            say(korvana::KorvanaUGCShareCodec::encode(*blueprint).shareCode);
            return 0;
        }
    }
    std::fprintf(stderr, "korvana sync send: no blueprint came back (%lld bytes came)\n", static_cast<long long>(got));
    return 1;
}

int runSync(const Args& args)
{
    if (args.empty() || korvana::cli::wantsHelp(args)) {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    // host and browse run Qt's event loop; send uses Qt's sockets, which want the application
    // object too. It adopts the user's locale, but what this command prints is read by
    // scripts: numbers keep their "." in every locale.
    static int argc = 1;
    static char name[] = "korvana";
    static char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvana"));
    std::setlocale(LC_NUMERIC, "C");
    const Args rest(args.begin() + 1, args.end());
    if (args[0] == "host")
        return runHost(rest);
    if (args[0] == "browse")
        return runBrowse(rest);
    if (args[0] == "send")
        return runSend(rest);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

KORVANA_COMMAND(sync, "sync host|browse|send ...", "nearby live sync of rooms over DNS-SD and TCP", runSync);
