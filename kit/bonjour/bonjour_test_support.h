// SPDX-License-Identifier: GPL-3.0-or-later
//
// Test helpers for the DNS-SD and live-sync tests: a Qt application object for the whole test
// binary, waiting on the event loop, and the avahi-utils command-line clients, which serve as
// an independent view of what is on the network.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace korvana::testing {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "bonjour_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QCoreApplication> m_app;
};

// The DNS-SD tests need the bus and the avahi-daemon that scripts/test starts.
inline bool avahiServiceStarted()
{
    const char* bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return bus && *bus;
}

#define KORVANA_REQUIRE_AVAHI()                                                                         \
    do {                                                                                                \
        if (!::korvana::testing::avahiServiceStarted())                                                \
            GTEST_SKIP() << "needs the avahi-daemon of scripts/test (DBUS_SYSTEM_BUS_ADDRESS unset)"; \
    } while (false)

// Generous: the suite also runs on a loaded two-core machine.
constexpr int kWaitMs = 20000;

// Runs the event loop until condition() holds. Unlike QTest::qWaitFor it does not sleep
// between rounds, so a busy connection is served at full speed.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;  // wakes the loop to look at the condition again
    tick.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// `avahi-publish -s NAME TYPE PORT` for as long as the object lives.
class PublishedService {
public:
    PublishedService(const QString& name, const QString& type, int port)
    {
        m_process.setProgram(QStringLiteral("avahi-publish"));
        m_process.setArguments({QStringLiteral("-s"), name, type, QString::number(port)});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
    }
    ~PublishedService() { end(); }
    PublishedService(const PublishedService&) = delete;
    PublishedService& operator=(const PublishedService&) = delete;

    // True once the daemon reports the service established.
    bool waitEstablished()
    {
        return waitFor([this] {
            m_output += m_process.readAll();
            return m_output.contains("Established under name");
        });
    }
    void end()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// One resolved service as `avahi-browse -rpt` prints it (the name unescaped).
struct BrowsedService {
    QString name;
    QString host;
    QString address;
    int port = 0;
};

// avahi-browse escapes "." "\" and non-printable bytes in names as \. \\ and \DDD (decimal).
inline QString unescapeAvahiName(const QByteArray& escaped)
{
    QByteArray out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '\\' && i + 3 < escaped.size() && std::isdigit(static_cast<unsigned char>(escaped[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(escaped[i + 2])) && std::isdigit(static_cast<unsigned char>(escaped[i + 3]))) {
            out.append(char(escaped.mid(i + 1, 3).toInt()));
            i += 3;
        } else if (escaped[i] == '\\' && i + 1 < escaped.size()) {
            out.append(escaped[++i]);
        } else {
            out.append(escaped[i]);
        }
    }
    return QString::fromUtf8(out);
}

// Runs `avahi-browse -rpt TYPE` once and returns the resolved services.
inline QList<BrowsedService> browseResolved(const QString& type)
{
    QProcess p;
    p.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rpt"), type});
    p.waitForFinished(30000);
    QList<BrowsedService> services;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(';');
        if (f.size() >= 9 && f[0] == "=")
            services.append({unescapeAvahiName(f[3]), QString::fromUtf8(f[6]), QString::fromUtf8(f[7]), f[8].toInt()});
    }
    return services;
}

}  // namespace korvana::testing
