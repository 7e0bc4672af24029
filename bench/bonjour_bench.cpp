// SPDX-License-Identifier: GPL-3.0-or-later
// Live sync over loopback: a broadcast to 50 connected peers until every one has the whole
// message, framed messages from one peer applied one after another, and the host's resident
// memory over 20,000 connections that open and close at once (counters rss_before_MiB,
// rss_after_MiB, rss_growth_MiB). Needs the avahi-daemon that scripts/test starts (run it
// under that environment).
#include "bonjour/korvana_bonjour_bridge.h"
#include "core/testing/qt_application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs events, and deletes objects released with deleteLater as the application's event loop
// would, until done() holds.
bool spin(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return double(kib) / 1024.0;
        }
    }
    return 0;
}

korvana::Korvana3DBlueprint room(int i)
{
    std::vector<korvana::BlueprintPlacedNode> nodes;
    for (int n = 0; n < 12; ++n)
        nodes.push_back({"speaker", float(n), 1.f, float(-n), float(15 * n), 1.f});
    return korvana::Korvana3DBlueprint(1, korvana::BlueprintSceneKind::roomLayout, "Room " + std::to_string(i),
                                       "ambient", {{"screenIn", 120.0 + i % 50}}, {{"atmos", i % 2 == 0}}, nodes);
}

struct Host {
    korvana::KorvanaBonjourBridge bridge;
    int received = 0;
    std::vector<std::unique_ptr<QTcpSocket>> peers;

    bool start(const char* label)
    {
        korvana::testing::qtApplication();
        bridge.startHost(QString::fromLatin1(label), [this](const korvana::Korvana3DBlueprint&) { ++received; });
        return spin([this] { return bridge.lastStatus().startsWith(QStringLiteral("Hosting")); });
    }
    bool connectPeers(int count)
    {
        for (int i = 0; i < count; ++i) {
            peers.push_back(std::make_unique<QTcpSocket>());
            peers.back()->connectToHost(QHostAddress::LocalHost, bridge.listenPort());
        }
        return spin([&] { return bridge.connectionCount() == count; });
    }
};

void BM_BroadcastTo50PeersUntilAllHaveIt(benchmark::State& state)
{
    Host host;
    if (!host.start("Bench broadcast") || !host.connectPeers(50)) {
        state.SkipWithError("no avahi-daemon or peers could not connect");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const auto package = host.bridge.broadcastBlueprint(room(++i));
        const qsizetype size = qsizetype(package.shareCode.size()) + 1;
        std::vector<qsizetype> got(host.peers.size(), 0);
        const bool all = spin([&] {
            bool done = true;
            for (std::size_t p = 0; p < host.peers.size(); ++p) {
                got[p] += host.peers[p]->read(1 << 16).size();
                done = done && got[p] >= size;
            }
            return done;
        });
        if (!all) {
            state.SkipWithError("a peer did not receive the broadcast");
            return;
        }
    }
    state.counters["peers"] = double(host.peers.size());
}
BENCHMARK(BM_BroadcastTo50PeersUntilAllHaveIt)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One peer sends a framed share code, waits until the host has applied it, sends the next.
void BM_FramedMessagesFromOnePeer(benchmark::State& state)
{
    Host host;
    if (!host.start("Bench receive") || !host.connectPeers(1)) {
        state.SkipWithError("no avahi-daemon or the peer could not connect");
        return;
    }
    std::vector<QByteArray> messages;
    for (int i = 0; i < 1000; ++i)
        messages.push_back(QByteArray::fromStdString(korvana::KorvanaUGCShareCodec::encode(room(i)).shareCode) + '\n');
    QTcpSocket& peer = *host.peers.front();
    for (auto _ : state) {
        const int before = host.received;
        for (int i = 0; i < 1000; ++i) {
            peer.write(messages[std::size_t(i)]);
            if (!spin([&] { return host.received == before + i + 1; })) {
                state.SkipWithError("a message was not applied");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FramedMessagesFromOnePeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Peers that connect and leave at once, in batches of 50, 20,000 in all: what the host keeps
// of them must not grow with their number.
void BM_ConnectCloseCyclesKeepMemoryFlat(benchmark::State& state)
{
    Host host;
    if (!host.start("Bench churn")) {
        state.SkipWithError("no avahi-daemon");
        return;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(host.bridge.listenPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int total = 20000, batch = 50;
    const auto cycle = [&](int done) {
        int fds[batch];
        for (int& fd : fds) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
                return false;
        }
        for (int fd : fds)
            ::close(fd);
        return spin([&] { return host.bridge.connectionCount() == done + batch; });
    };
    // A first round brings allocator pools and Qt's own caches up to their working size.
    if (!cycle(0)) {
        state.SkipWithError("peers could not connect");
        return;
    }
    const double before = residentMiB();
    for (auto _ : state) {
        for (int done = batch; done < total; done += batch) {
            if (!cycle(done)) {
                state.SkipWithError("peers could not connect");
                return;
            }
        }
    }
    const double after = residentMiB();
    state.counters["connections"] = double(host.bridge.connectionCount());
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    state.counters["rss_growth_MiB"] = after - before;
}
BENCHMARK(BM_ConnectCloseCyclesKeepMemoryFlat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
