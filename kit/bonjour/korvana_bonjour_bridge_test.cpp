// SPDX-License-Identifier: GPL-3.0-or-later
#include "bonjour/korvana_bonjour_bridge.h"

#include "bonjour/bonjour_test_support.h"

#include <QFile>
#include <QHostAddress>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// KORVANA_ASAN marks a build with the address sanitizer, detected here through clang's
// __has_feature. Later code uses it to skip the descriptor-limit test and the resident-memory
// bound, which the sanitizer's own descriptors and freed-memory quarantine would upset.
#define KORVANA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC has no __has_feature for this, but it defines __SANITIZE_ADDRESS__ under -fsanitize=address,
// so both compilers end up with the same flag.
#define KORVANA_ASAN 1
#endif

using namespace korvana;
using namespace korvana::testing;

namespace {

// GoogleTest takes ownership of the environment passed to AddGlobalTestEnvironment. The pointer is
// kept in a namespace-scope constant only so that the call runs during static initialization,
// before any test starts.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Every argument except the title and screenIn is fixed, so two calls with the same arguments give
// blueprints the tests expect to compare equal. For example, room("Good") is sent and a separate
// room("Good") is expected back.
Korvana3DBlueprint room(const std::string& title, double screenIn = 135)
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, title, "ambient", {{"screenIn", screenIn}},
                              {{"atmos", true}}, {{"recliner", 0.f, 0.f, 3.5f, 0.f, 1.f}});
}

// This is the exact wire form: the share code followed by one line feed. The broadcast test
// compares the bytes a peer reads against framed(den) + framed(room("Loft")), so any change to the
// framing must change both sides.
QByteArray framed(const Korvana3DBlueprint& b)
{
    return QByteArray::fromStdString(KorvanaUGCShareCodec::encode(b).shareCode) + '\n';
}

// A label no other test run uses, so services of concurrent runs do not collide.
QString uniqueLabel(const char* what)
{
    // The process id keeps two concurrent runs apart on the same network.
    return QStringLiteral("Korvana %1 %2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// Every status text the bridge shows, in order.
struct StatusLog {
    // The lambda records the status after each change signal, so texts never holds the status that
    // was current when the log was made. Passing the bridge as the connection's context ends the
    // connection when the bridge is destroyed.
    explicit StatusLog(KorvanaBonjourBridge& bridge)
    {
        QObject::connect(&bridge, &KorvanaBonjourBridge::lastStatusChanged, &bridge,
                         [this, &bridge] { texts.append(bridge.lastStatus()); });
    }
    QStringList texts;
};

// The resident set size in KiB comes from the VmRSS line of /proc/self/status. The function
// returns 0 when that line is absent or the file cannot be read.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    // The stream splits on white space, so the number comes right after the "VmRSS:" token; the
    // trailing "kB" is never read.
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}

// A fresh bridge and the framing, without any network.
TEST(KorvanaBonjourBridgeTest, FreshBridgeIsIdle)
{
    KorvanaBonjourBridge bridge;
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Local Sync Idle"));
    EXPECT_FALSE(bridge.isHosting());
    EXPECT_FALSE(bridge.isBrowsing());
    EXPECT_TRUE(bridge.discoveredPeers().isEmpty());
    // An empty optional converts to false, so this checks that no title has been sent or received
    // yet.
    EXPECT_FALSE(bridge.lastSyncedBlueprintTitle());
    EXPECT_STREQ(KorvanaBonjourBridge::serviceType, "_korvana-sync._tcp");
}

TEST(KorvanaBonjourBridgeTest, DecodesOneFramedCodePerRead)
{
    // The quotes and the non-ASCII letter check that the title survives encoding and decoding
    // unchanged.
    const Korvana3DBlueprint den = room("Den \"Ω\"");
    const QByteArray code = QByteArray::fromStdString(KorvanaUGCShareCodec::encode(den).shareCode);
    QByteArray wrongDigest = code;
    // Byte 5 is always replaced by a letter different from what it held, so the code no longer
    // matches what encode produced; the case list calls this a changed digest.
    wrongDigest[5] = wrongDigest[5] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        QByteArray bytes;
        bool decodes;
    };
    // Each entry is one read passed to decodeFramedPacket on its own. White space, CRLF and the
    // deep-link form are accepted around a single code. Two codes, partial codes, malformed UTF-8
    // and an embedded NUL are all rejected.
    const Case cases[] = {
        {"code and line feed", code + '\n', true},
        {"bare code", code, true},
        {"white space and CRLF around", "  \r\n" + code + "\r\n", true},
        {"deep link", "korvana-3d://blueprint?code=" + code + '\n', true},
        {"two codes in one read", code + '\n' + code + '\n', false},
        {"half a code", code.left(code.size() / 2), false},
        {"changed digest", wrongDigest + '\n', false},
        {"empty", QByteArray(), false},
        {"text", "hello there\n", false},
        {"invalid UTF-8 before", "\xff" + code + '\n', false},
        {"truncated UTF-8 after", code + "\n\xc3", false},
        {"overlong UTF-8 line feed", code + "\xc0\x8a", false},
        {"UTF-16 surrogate in UTF-8", code + "\xed\xa0\x80\n", false},
        {"NUL inside", code.left(20) + '\0' + code.mid(20) + '\n', false},
    };
    for (const Case& c : cases) {
        const auto decoded = KorvanaBonjourBridge::decodeFramedPacket(c.bytes);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.what;
        // The payload is compared only when decoding was both expected and achieved; a mismatch in
        // has_value has already failed above.
        if (decoded && c.decodes) {
            EXPECT_EQ(*decoded, den) << c.what;
        }
    }
}

// Broadcasting needs no peer: the status still counts them (0).
TEST(KorvanaBonjourBridgeTest, BroadcastWithoutPeersReportsZeroAndInvalidBlueprintsChangeNothing)
{
    KorvanaBonjourBridge bridge;
    StatusLog log(bridge);
    // A title of blanks makes the package invalid. Such a broadcast changes neither the status nor
    // the last title, and the empty log shows that no status signal fired at all.
    const BlueprintSharePackage blank = bridge.broadcastBlueprint(room("   "));
    EXPECT_FALSE(blank.isValid);
    EXPECT_TRUE(log.texts.isEmpty());
    EXPECT_FALSE(bridge.lastSyncedBlueprintTitle());

    const BlueprintSharePackage sent = bridge.broadcastBlueprint(room("Den"));
    ASSERT_TRUE(sent.isValid);
    EXPECT_EQ(sent, KorvanaUGCShareCodec::encode(room("Den")));
    // The status reports the package's compressedBytes and the number of peers written to, here 0.
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Broadcasted %1 B to 0 peer(s)").arg(sent.compressedBytes));
    EXPECT_EQ(bridge.lastSyncedBlueprintTitle(), QStringLiteral("Den"));
}

// A private bus where no avahi-daemon runs: neither hosting nor browsing can start.
TEST(KorvanaBonjourBridgeTest, WithoutTheDaemonBonjourIsUnavailable)
{
    // The temporary directory holds both the bus configuration and the unix socket the bus listens
    // on. Both disappear when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    {
        std::ofstream out(config.toStdString());
        // The configuration declares a system-type bus that allows every user to own names and
        // send to or receive from any name. No avahi-daemon is started on it, so every DNS-SD
        // request fails.
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path="
            << dir.filePath(QStringLiteral("bus")).toStdString()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
               "<allow own=\"*\"/><allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>\n";
    }
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address")});
    // With --print-address the bus writes its address as one line on stdout, and that line is
    // waited for before it is read.
    ASSERT_TRUE(bus.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return bus.canReadLine(); })) << bus.readAllStandardError().toStdString();
    const QByteArray address = bus.readLine().trimmed();
    // Pointing DBUS_SYSTEM_BUS_ADDRESS at the private bus makes the bridge's DNS-SD objects talk
    // to it instead of the real system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

    KorvanaBonjourBridge bridge;
    bridge.startHost(QStringLiteral("Den"));
    // The failure is reported synchronously inside startHost, and isHosting stays false.
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Bonjour unavailable: Daemon not running"));
    EXPECT_FALSE(bridge.isHosting());
    // A listen port of 0 shows that the listener was not left open after the failed start.
    EXPECT_EQ(bridge.listenPort(), 0);

    bridge.startBrowsing();
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Bonjour unavailable: Daemon not running"));
    EXPECT_FALSE(bridge.isBrowsing());

    bus.terminate();
    bus.waitForFinished(10000);
}

TEST(KorvanaBonjourBridgeTest, HostIsAdvertisedUnderItsLabelAndPort)
{
    KORVANA_REQUIRE_AVAHI();
    KorvanaBonjourBridge bridge;
    StatusLog log(bridge);
    const QString label = uniqueLabel("host");
    bridge.startHost(label);
    EXPECT_TRUE(bridge.isHosting());
    // The "Starting" status is set synchronously inside startHost. "Hosting Live Sync" arrives
    // later, once the advertisement is established, which is why it is polled with waitFor.
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Starting Bonjour Host (%1)...").arg(label));
    ASSERT_TRUE(waitFor([&] { return bridge.lastStatus() == QStringLiteral("Hosting Live Sync (%1)").arg(label); }))
        << bridge.lastStatus().toStdString();
    EXPECT_TRUE(bridge.isHosting());
    // The exact sequence shows that no other status, such as a failure or a retry, came in
    // between.
    EXPECT_EQ(log.texts, (QStringList{QStringLiteral("Starting Bonjour Host (%1)...").arg(label),
                                      QStringLiteral("Hosting Live Sync (%1)").arg(label)}));

    // An independent client sees the service with our port.
    std::optional<BrowsedService> seen;
    // Each round browses and resolves afresh through the test helper until a service with exactly
    // our label appears.
    ASSERT_TRUE(waitFor([&] {
        for (const BrowsedService& s : browseResolved(QString::fromLatin1(KorvanaBonjourBridge::serviceType))) {
            if (s.name == label)
                seen = s;
        }
        return seen.has_value();
    }));
    EXPECT_EQ(seen->port, bridge.listenPort());
    // The expectation assumes the responder resolves the service to the loopback address.
    EXPECT_EQ(seen->address, QStringLiteral("127.0.0.1"));
}

TEST(KorvanaBonjourBridgeTest, TakenLabelIsAdvertisedUnderAvahisAlternative)
{
    KORVANA_REQUIRE_AVAHI();
    const QString label = uniqueLabel("taken");
    // The other service is established under our label before startHost, so the bridge's
    // registration meets a real name conflict.
    PublishedService other(label, QString::fromLatin1(KorvanaBonjourBridge::serviceType), 9);
    ASSERT_TRUE(other.waitEstablished());
    KorvanaBonjourBridge bridge;
    bridge.startHost(label);
    // The expected alternative is the label followed by " #2", and it appears both in the status
    // and in advertisedName.
    const QString used = label + QStringLiteral(" #2");
    ASSERT_TRUE(waitFor([&] { return bridge.lastStatus() == QStringLiteral("Hosting Live Sync (%1)").arg(used); }))
        << bridge.lastStatus().toStdString();
    EXPECT_EQ(bridge.advertisedName(), used);
}

// A bridge hosting on the test daemon, with the blueprints it received.
class HostingBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KORVANA_REQUIRE_AVAHI();
        // Every blueprint passed to the receive action is stored in m_received. SetUp returns only
        // after the advertisement is up, so listenPort is valid in each test.
        m_bridge.startHost(uniqueLabel("peers"), [this](const Korvana3DBlueprint& b) { m_received.push_back(b); });
        ASSERT_TRUE(waitFor([this] { return m_bridge.lastStatus().startsWith(QStringLiteral("Hosting Live Sync")); }))
            << m_bridge.lastStatus().toStdString();
    }

    // A connected peer, once the bridge has accepted it.
    std::unique_ptr<QTcpSocket> connectPeer()
    {
        // connectionCount includes closed connections, so it rises by exactly one for each
        // accepted peer no matter how many earlier peers have gone.
        const int before = m_bridge.connectionCount();
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, m_bridge.listenPort());
        EXPECT_TRUE(peer->waitForConnected(kWaitMs));
        EXPECT_TRUE(waitFor([&] { return m_bridge.connectionCount() == before + 1; }));
        return peer;
    }

    static void writeAll(QTcpSocket& peer, const QByteArray& bytes)
    {
        peer.write(bytes);
        // This waits only until the peer socket has handed its bytes to the operating system, not
        // until the bridge has read them.
        EXPECT_TRUE(waitFor([&] { return peer.bytesToWrite() == 0; }));
    }

    // Reads from a peer until `count` bytes have come.
    static QByteArray readBytes(QTcpSocket& peer, qsizetype count)
    {
        QByteArray got;
        // The result of waitFor is ignored; the caller compares what came in, so a timeout shows
        // up as a short or wrong byte array.
        waitFor([&] {
            got += peer.readAll();
            return got.size() >= count;
        });
        return got;
    }

    KorvanaBonjourBridge m_bridge;
    std::vector<Korvana3DBlueprint> m_received;
};

TEST_F(HostingBridgeTest, PeerCodeIsAppliedOnce)
{
    StatusLog log(m_bridge);
    // The HTML tags and quotes must reach the status and the title verbatim, with no escaping.
    const Korvana3DBlueprint den = room("Den <b>\"Ω\"</b>", 150);
    auto peer = connectPeer();
    writeAll(*peer, framed(den));
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received, std::vector<Korvana3DBlueprint>{den});
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("Synced live: Den <b>\"Ω\"</b>")});
    EXPECT_EQ(m_bridge.lastSyncedBlueprintTitle(), QStringLiteral("Den <b>\"Ω\"</b>"));
}

// Bytes that are not one share code are dropped without a word; the host keeps serving.
TEST_F(HostingBridgeTest, HostileBytesAreDroppedSilently)
{
    StatusLog log(m_bridge);
    const QByteArray code = framed(room("Evil"));
    // The last entry is 8192 line feeds, which equals maxReadBytes, so a single read can be
    // nothing but framing characters.
    const QByteArray hostile[] = {
        code + code,                    // two codes in one write
        "GET / HTTP/1.1\r\n\r\n",       // not a code
        "\xff\xfe" + code,              // not UTF-8
        code.left(code.size() / 2),     // half a code
        QByteArray(8192, '\n'),         // nothing but line feeds
    };
    // Each hostile write gets its own connection, and that connection is closed afterwards.
    for (const QByteArray& bytes : hostile) {
        auto peer = connectPeer();
        writeAll(*peer, bytes);
        peer->disconnectFromHost();
    }
    auto good = connectPeer();
    writeAll(*good, framed(room("Good")));
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received, std::vector<Korvana3DBlueprint>{room("Good")});
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("Synced live: Good")});
    // Peers that have gone stay counted until stop().
    EXPECT_EQ(m_bridge.connectionCount(), int(std::size(hostile)) + 1);
}

// A peer streaming junk as fast as it can: each read is dropped on its own and memory stays flat.
TEST_F(HostingBridgeTest, JunkFloodKeepsMemoryFlat)
{
    StatusLog log(m_bridge);
    const quint16 port = m_bridge.listenPort();
    // 16u << 20 is 16 MiB, twice the 8 MiB bound on memory growth checked below.
    constexpr std::size_t total = 16u << 20;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> sent{0};
    [[maybe_unused]] const long before = residentKiB();
    // A raw POSIX socket on a separate thread sends without needing an event loop. The main thread
    // stays free to run the bridge's reads.
    std::thread flooder([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // The fixed seed makes every run send the same junk.
            std::mt19937 random(7);
            std::string junk(64 * 1024, '\0');
            while (sent < total) {
                for (char& c : junk)
                    c = char(random());
                // MSG_NOSIGNAL turns a closed connection into an error return rather than SIGPIPE,
                // so the loop ends on n <= 0 instead of the process being killed.
                const ssize_t n = ::send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
        }
        ::close(fd);
        done = true;
    });
    // Waiting with waitFor instead of joining at once keeps the main thread processing the
    // bridge's events. Without that, the flooder's send would stall once the socket buffers
    // filled.
    const bool finished = waitFor([&] { return done.load(); }, 120000);
    flooder.join();
    ASSERT_TRUE(finished);
    EXPECT_GE(sent.load(), total);
    auto good = connectPeer();
    writeAll(*good, framed(room("After the flood")));
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }));
    EXPECT_EQ(log.texts, QStringList{QStringLiteral("Synced live: After the flood")});
#ifndef KORVANA_ASAN  // the sanitizer keeps freed memory in quarantine
    // If the junk were buffered instead of each read being dropped, 16 MiB sent would push
    // resident memory well past this 8 MiB (8 * 1024 KiB) bound.
    EXPECT_LT(residentKiB() - before, 8 * 1024) << "resident memory grew with the junk";
#endif
}

// A peer that has gone leaves a count behind, not a socket object.
TEST_F(HostingBridgeTest, ClosedConnectionsLeaveOnlyACount)
{
    // Each cycle waits until the bridge has seen the close, so 300 cycles should leave 300 counted
    // connections and none open.
    constexpr int cycles = 300;
    for (int i = 0; i < cycles; ++i) {
        auto peer = connectPeer();
        peer->disconnectFromHost();
        ASSERT_TRUE(waitFor([&] { return m_bridge.openConnectionCount() == 0; })) << i;
    }
    // Posting DeferredDelete events makes sure sockets released with deleteLater are really gone
    // before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_bridge.findChildren<QTcpSocket*>().size(), 0);
    EXPECT_EQ(m_bridge.connectionCount(), cycles);
    // The host still serves.
    auto good = connectPeer();
    writeAll(*good, framed(room("Still here")));
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }));
}

TEST_F(HostingBridgeTest, OpenConnectionsAreCappedLongestIdleFirst)
{
    // With maxOpenConnections at 64, peers 0 to 63 fill every open slot.
    constexpr int cap = KorvanaBonjourBridge::maxOpenConnections;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < cap; ++i)
        peers.push_back(connectPeer());
    // The first peer to arrive is the last to have spoken.
    writeAll(*peers[0], framed(room("Busy")));
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }));
    // The 65th and 66th arrivals each close the longest-idle connection, first peer 1 and then
    // peer 2.
    peers.push_back(connectPeer());
    peers.push_back(connectPeer());
    // Peers 1 and 2 have been idle the longest: the host closes them.
    for (int i : {1, 2})
        EXPECT_TRUE(waitFor([&] { return peers[std::size_t(i)]->state() == QAbstractSocket::UnconnectedState; })) << i;
    EXPECT_EQ(m_bridge.openConnectionCount(), cap);
    // The two closed connections stay counted: 64 open plus 2 closed gives 66.
    EXPECT_EQ(m_bridge.connectionCount(), cap + 2);
    // The 200 ms pause gives any extra, wrong closure time to show before the other peers are
    // checked.
    waitFor([] { return false; }, 200);
    for (std::size_t i = 0; i < peers.size(); ++i) {
        if (i != 1 && i != 2) {
            EXPECT_EQ(peers[i]->state(), QAbstractSocket::ConnectedState) << i;
        }
    }
}

// Out of file descriptors, accept fails for as long as that lasts. The host waits and tries
// again, and takes peers again once descriptors are free.
TEST_F(HostingBridgeTest, AcceptingResumesAfterRunningOutOfDescriptors)
{
#ifdef KORVANA_ASAN
    GTEST_SKIP() << "the sanitizers' runtime opens descriptors of its own to check memory";
#endif
    // Deleting the sockets from earlier tests frees their descriptors before the highest
    // descriptor number is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The guard restores the original limit on every exit, including failed ASSERTs.
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
    // Clients made while there is room; then the limit leaves the host room for two more.
    constexpr int clients = 12;
    std::vector<int> fds;
    for (int i = 0; i < clients; ++i)
        fds.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int highest = 0;
    // The entries of /proc/self/fd are the numbers of this process's open descriptors.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    // Descriptors closed earlier leave holes below the highest one; fill them, so the limit
    // leaves exactly two free.
    std::vector<int> fillers;
    // open returns the lowest free number, so this fills every gap below highest. The first
    // descriptor above highest is closed again and ends the loop.
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd > highest) {
            ::close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    const auto closeFillers = qScopeGuard([&] {
        for (int fd : fillers)
            ::close(fd);
    });
    rlimit low = saved;
    // Descriptors numbered from 0 up to the limit minus 1 are allowed, so highest + 3 leaves
    // exactly two: with highest = 40 the limit is 43, and only 41 and 42 can still be opened.
    low.rlim_cur = rlim_t(highest + 1 + 2);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_bridge.listenPort());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* listener = m_bridge.findChild<QTcpServer*>();
    ASSERT_TRUE(listener);
    int failedAccepts = 0;
    // Every acceptError signal from the listener is counted here.
    QObject::connect(listener, &QTcpServer::acceptError, [&] { ++failedAccepts; });
    // Loopback connects complete in the kernel backlog even while accept fails, so all twelve
    // succeed.
    for (int fd : fds)
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Some are taken, the rest wait in the backlog while accept fails: a few tries in half a
    // second at most, not one after another for as long as it lasts.
    waitFor([] { return false; }, 500);
    // Qt stops accepting after such a failure; a host that never starts again turns every
    // later peer away.
    EXPECT_LT(failedAccepts, 50);
    // Closing the client descriptors frees room again, and the bridge's retry must then take new
    // peers.
    for (int fd : fds)
        ::close(fd);
    auto good = std::make_unique<QTcpSocket>();
    good->connectToHost(QHostAddress::LocalHost, m_bridge.listenPort());
    ASSERT_TRUE(good->waitForConnected(kWaitMs));
    writeAll(*good, framed(room("After the siege")));
    // The longer 20 s wait leaves room for the retry delay after repeated failures.
    ASSERT_TRUE(waitFor([&] { return !m_received.empty(); }, 20000));
    EXPECT_EQ(m_received, std::vector<Korvana3DBlueprint>{room("After the siege")});
}

TEST_F(HostingBridgeTest, BroadcastReachesEveryPeerAndInvalidBlueprintsAreNotSent)
{
    auto first = connectPeer();
    auto second = connectPeer();
    auto gone = connectPeer();
    gone->disconnectFromHost();
    gone.reset();

    const Korvana3DBlueprint den = room("Den");
    const BlueprintSharePackage package = m_bridge.broadcastBlueprint(den);
    // The expected count is 3, the peers accepted so far, although the third has already
    // disconnected on its side.
    EXPECT_EQ(m_bridge.lastStatus(), QStringLiteral("Broadcasted %1 B to 3 peer(s)").arg(package.compressedBytes));
    EXPECT_EQ(m_bridge.lastSyncedBlueprintTitle(), QStringLiteral("Den"));

    // Nothing goes out for a blueprint that may not be shared: the next bytes each peer sees
    // are those of the following valid broadcast.
    const QString status = m_bridge.lastStatus();
    // An empty title is rejected like a blank one, and the status stays as it was.
    EXPECT_FALSE(m_bridge.broadcastBlueprint(room("")).isValid);
    EXPECT_EQ(m_bridge.lastStatus(), status);
    m_bridge.broadcastBlueprint(room("Loft"));

    // Each peer must read exactly den's frame followed by Loft's frame, with nothing sent for the
    // invalid blueprint in between.
    const QByteArray expected = framed(den) + framed(room("Loft"));
    for (QTcpSocket* peer : {first.get(), second.get()})
        EXPECT_EQ(readBytes(*peer, expected.size()), expected);
}

TEST_F(HostingBridgeTest, StopResetsStateButKeepsPeerList)
{
    std::vector<Korvana3DBlueprint> browsed;
    // startBrowsing stores its own receive action in place of the one given to startHost, which is
    // why m_received stays empty below.
    m_bridge.startBrowsing([&](const Korvana3DBlueprint& b) { browsed.push_back(b); });
    const QString label = m_bridge.advertisedName();
    // The browser lists this very host.
    ASSERT_TRUE(waitFor([&] { return m_bridge.discoveredPeers().contains(BonjourPeerSummary{label, label}); }));
    auto peer = connectPeer();
    writeAll(*peer, framed(room("Den")));
    // Browsing took over the receive action.
    ASSERT_TRUE(waitFor([&] { return !browsed.empty(); }));
    EXPECT_TRUE(m_received.empty());
    const QList<BonjourPeerSummary> peers = m_bridge.discoveredPeers();

    m_bridge.stop();
    EXPECT_FALSE(m_bridge.isHosting());
    EXPECT_FALSE(m_bridge.isBrowsing());
    EXPECT_EQ(m_bridge.lastStatus(), QStringLiteral("Local Sync Idle"));
    EXPECT_EQ(m_bridge.discoveredPeers(), peers);
    EXPECT_EQ(m_bridge.lastSyncedBlueprintTitle(), QStringLiteral("Den"));
    // stop also clears the closed-connection count, so connectionCount drops to 0.
    EXPECT_EQ(m_bridge.connectionCount(), 0);
    EXPECT_TRUE(waitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
    // The service is withdrawn from the network.
    EXPECT_TRUE(waitFor([&] {
        const auto services = browseResolved(QString::fromLatin1(KorvanaBonjourBridge::serviceType));
        return std::none_of(services.begin(), services.end(), [&](const BrowsedService& s) { return s.name == label; });
    }));
}

// The host's responder ends while it hosts: a second avahi-daemon of our own, on a bus of its
// own, that the test stops.
TEST(KorvanaBonjourBridgeTest, DaemonGoingAwayStopsTheHost)
{
    KORVANA_REQUIRE_AVAHI();
    if (::geteuid() != 0)
        GTEST_SKIP() << "a second avahi-daemon needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess start;
    // The script is given the directory, a name and "no". It writes pid files into the directory
    // and prints the bus address on stdout, both of which are read below.
    start.start(QStringLiteral(KORVANA_SOURCE_DIR "/scripts/services/avahi-on-lo"),
                {dir.path(), QStringLiteral("korvana-going"), QStringLiteral("no")});
    ASSERT_TRUE(start.waitForFinished(60000));
    const auto pidIn = [&](const char* file) {
        QFile f(dir.filePath(QLatin1String(file)));
        // A missing pid file gives 0, and the cleanup skips 0, because kill(0, ...) would signal
        // the whole process group.
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    };
    const int avahiPid = pidIn("avahi.pid"), busPid = pidIn("dbus.pid");
    const auto cleanup = qScopeGuard([&] {
        for (const int pid : {avahiPid, busPid}) {
            if (pid > 0)
                ::kill(pid, SIGTERM);
        }
    });
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", start.readAllStandardOutput().trimmed());

    KorvanaBonjourBridge bridge;
    const QString label = uniqueLabel("going");
    bridge.startHost(label);
    ASSERT_TRUE(waitFor([&] { return bridge.lastStatus() == QStringLiteral("Hosting Live Sync (%1)").arg(label); }))
        << bridge.lastStatus().toStdString();
    const quint16 port = bridge.listenPort();
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return bridge.connectionCount() == 1; }));

    // Killing only the avahi-daemon leaves the bus running, so the bridge loses its responder but
    // not D-Bus.
    ASSERT_EQ(::kill(avahiPid, SIGTERM), 0);
    ASSERT_TRUE(waitFor([&] { return !bridge.isHosting(); }));
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Host stopped: Daemon connection failed"));
    // Nobody can find the host any more, so it takes no new peers; the old one stays listed.
    EXPECT_EQ(bridge.connectionCount(), 1);
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    // A late peer must either fail to connect or never be accepted, because both the listener and
    // the advertisement are gone.
    EXPECT_FALSE(late.waitForConnected(kWaitMs) && waitFor([&] { return bridge.connectionCount() == 2; }, 2000));
}

TEST(KorvanaBonjourBridgeTest, BrowsingFollowsHostsComingAndGoing)
{
    KORVANA_REQUIRE_AVAHI();
    KorvanaBonjourBridge bridge;
    bridge.startBrowsing();
    EXPECT_TRUE(bridge.isBrowsing());
    // The scanning status is set synchronously inside startBrowsing.
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Scanning local Wi-Fi..."));

    const QString type = QString::fromLatin1(KorvanaBonjourBridge::serviceType);
    const QString a = uniqueLabel("Mac"), b = uniqueLabel("iPad");
    auto first = std::make_unique<PublishedService>(a, type, 4001);
    auto second = std::make_unique<PublishedService>(b, type, 4002);
    // Services of tests that ran just before may still be going away: wait for exactly ours.
    const auto sorted = [](QList<BonjourPeerSummary> peers) {
        // Discovery order varies, so both lists are sorted by name before they are compared.
        std::sort(peers.begin(), peers.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
        return peers;
    };
    const QList<BonjourPeerSummary> expected = sorted({{a, a}, {b, b}});
    ASSERT_TRUE(waitFor([&] { return sorted(bridge.discoveredPeers()) == expected; }));
    EXPECT_EQ(bridge.lastStatus(), QStringLiteral("Found 2 Korvana device(s)"));

    first.reset();
    second.reset();
    // Once the list is empty again, the bridge shows this scanning text instead of "Found 0".
    ASSERT_TRUE(waitFor([&] { return bridge.lastStatus() == QStringLiteral("Scanning Wi-Fi for Korvana Mac/iPad..."); }))
        << bridge.lastStatus().toStdString();
    EXPECT_TRUE(bridge.discoveredPeers().isEmpty());
    EXPECT_TRUE(bridge.isBrowsing());
}

}  // namespace
