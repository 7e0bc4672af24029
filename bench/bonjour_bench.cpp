// SPDX-License-Identifier: GPL-3.0-or-later
// Live sync over loopback: a broadcast to 50 connected peers until every one has the whole
// message, and framed messages from one peer applied one after another. Needs the avahi-daemon
// that scripts/test starts (run it under that environment).
#include "bonjour/korvana_bonjour_bridge.h"
#include "core/testing/qt_application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

bool spin(const std::function<bool()>& done, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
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

}  // namespace
