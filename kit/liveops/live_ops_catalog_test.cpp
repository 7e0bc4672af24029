// SPDX-License-Identifier: GPL-3.0-or-later
#include "liveops/korvana_live_ops_catalog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace korvana {
namespace {

TEST(LiveOpsCatalogPayload, DecodesStrictly)
{
    const std::string drop = R"({"id":"a","title":"T","subtitle":"S","badge":"B","presetKey":"p","priceLabel":"L"})";
    struct Case { std::string json; bool ok; size_t drops; };
    const Case cases[] = {
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[)" + drop + "]}", true, 1},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[]})", true, 0},
        {R"({"schemaVersion":1.0,"seasonTitle":"X","drops":[]})", true, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[],"extra":[1,2]})", true, 0},
        {R"({"seasonTitle":"X","drops":[]})", false, 0},
        {R"({"schemaVersion":"1","seasonTitle":"X","drops":[]})", false, 0},
        {R"({"schemaVersion":1.5,"seasonTitle":"X","drops":[]})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":null,"drops":[]})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X"})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":{}})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[{"id":"a","title":"T","subtitle":"S","badge":"B","presetKey":"p"}]})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[{"id":"a","title":"T","subtitle":"S","badge":"B","presetKey":"p","priceLabel":3}]})", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[1]})", false, 0},
        {R"([])", false, 0},
        {"", false, 0},
        {R"({"schemaVersion":1,"seasonTitle":"X","drops":[)", false, 0},
    };
    for (const auto& c : cases) {
        auto payload = decodeLiveOpsCatalogPayload(c.json);
        EXPECT_EQ(payload.has_value(), c.ok) << c.json;
        if (payload) {
            EXPECT_EQ(payload->drops.size(), c.drops) << c.json;
        }
    }
}

TEST(KorvanaLiveOpsCatalog, StartsWithTheBuiltInSeason)
{
    KorvanaLiveOpsCatalog catalog;
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Winter Studio Collection"));
    ASSERT_EQ(catalog.drops().size(), 3u);
    EXPECT_EQ(catalog.drops()[0].id, "drop_nordic_oak");
    EXPECT_EQ(catalog.drops()[1].title, "Midnight Atmos Acoustics");
    EXPECT_EQ(catalog.drops()[2].priceLabel, "Free Seasonal Drop");
    EXPECT_EQ(catalog.defaultEndpoint(), QUrl(QStringLiteral("https://hub.korvana.studio/api/liveops-catalog.json")));
    EXPECT_EQ(catalog.timeoutMs(), 4000);
    EXPECT_EQ(&KorvanaLiveOpsCatalog::shared(), &KorvanaLiveOpsCatalog::shared());
}

// A real HTTP server on loopback, started per test suite.
class CatalogServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 0;
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, nullptr);
        server = new QProcess();
        server->start(QStringLiteral("python3"),
                      {QStringLiteral(KORVANA_SOURCE_DIR "/kit/liveops/catalog_test_server.py")});
        // A loaded machine may take its time to start Python; the limits only end a hang.
        ASSERT_TRUE(server->waitForStarted(120000));
        ASSERT_TRUE(server->waitForReadyRead(120000));
        port = server->readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }
    static void TearDownTestSuite()
    {
        server->closeWriteChannel();
        if (!server->waitForFinished(5000))
            server->kill();
        delete server;
    }

    QUrl url(const QString& query) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/catalog?%2").arg(port).arg(query));
    }

    // Runs one refresh and waits for it to end; returns whether it was applied. The catalog's
    // time limit is lifted for it: these answers come at once, however long a loaded machine
    // takes to deliver them.
    bool refresh(KorvanaLiveOpsCatalog& catalog, const QString& query, int waitMs = 120000)
    {
        catalog.setTimeoutMs(waitMs);
        QSignalSpy done(&catalog, &KorvanaLiveOpsCatalog::refreshFinished);
        catalog.refreshFromCloudflare(url(query));
        EXPECT_TRUE(done.wait(waitMs)) << query.toStdString();
        return !done.isEmpty() && done.first().first().toBool();
    }

    static inline QProcess* server = nullptr;
    static inline int port = 0;
};

TEST_F(CatalogServer, AppliesOnlyAGoodAnswer)
{
    struct Case { const char* query; bool applied; };
    const Case cases[] = {
        {"status=404", false},
        {"status=500", false},
        {"kind=malformed", false},
        {"kind=noprice", false},
        {"kind=empty&title=Empty%20Season", false},
        {"status=201", false},
    };
    for (const auto& c : cases) {
        KorvanaLiveOpsCatalog catalog;
        QSignalSpy title(&catalog, &KorvanaLiveOpsCatalog::seasonTitleChanged);
        QSignalSpy drops(&catalog, &KorvanaLiveOpsCatalog::dropsChanged);
        EXPECT_EQ(refresh(catalog, QString::fromUtf8(c.query)), c.applied) << c.query;
        EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Winter Studio Collection")) << c.query;
        EXPECT_EQ(catalog.drops().size(), 3u) << c.query;
        EXPECT_EQ(title.count() + drops.count(), 0) << c.query;
    }
}

TEST_F(CatalogServer, TakesTitleThenDropsAndIgnoresExtraKeys)
{
    KorvanaLiveOpsCatalog catalog;
    QStringList order;
    QObject::connect(&catalog, &KorvanaLiveOpsCatalog::seasonTitleChanged, [&] { order << "title"; });
    QObject::connect(&catalog, &KorvanaLiveOpsCatalog::dropsChanged, [&] { order << "drops"; });
    EXPECT_TRUE(refresh(catalog, QStringLiteral("kind=one&title=Spring")));
    EXPECT_EQ(order, (QStringList{"title", "drops"}));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Spring"));
    ASSERT_EQ(catalog.drops().size(), 1u);

    EXPECT_TRUE(refresh(catalog, QStringLiteral("kind=extra&title=Summer")));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Summer"));
    ASSERT_EQ(catalog.drops().size(), 1u);
    EXPECT_EQ(catalog.drops()[0].id, "drop_1");

    // A later failure keeps the fetched season; it never falls back to the built-in one.
    EXPECT_FALSE(refresh(catalog, QStringLiteral("status=500")));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Summer"));
}

TEST_F(CatalogServer, MarkupIsKeptAsPlainText)
{
    KorvanaLiveOpsCatalog catalog;
    EXPECT_TRUE(refresh(catalog, QStringLiteral("kind=html&title=Night")));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("<b>Night</b><img src=\"http://127.0.0.1:9/x.png\">"));
    EXPECT_EQ(catalog.drops()[0].subtitle, "<script>alert(1)</script>");
}

// Servers that never finish their answer: only the catalog's own time limit ends the refresh,
// which then leaves the season it had. The limits of the waits only end a test that hangs.
TEST_F(CatalogServer, AnswerThatNeverEndsKeepsTheSeason)
{
    // Silent, silent after the headers, and a byte every 50 ms for ever (never idle for long).
    for (const char* query : {"hold=never&title=Late", "hold=never&trickle=1&title=Late", "drip=0.05&endless=1"}) {
        SCOPED_TRACE(query);
        KorvanaLiveOpsCatalog catalog;
        ASSERT_TRUE(refresh(catalog, QStringLiteral("kind=one&title=Before")));
        catalog.setTimeoutMs(1000);  // keeps the test short; the outcome does not depend on it
        QSignalSpy done(&catalog, &KorvanaLiveOpsCatalog::refreshFinished);
        catalog.refreshFromCloudflare(url(QString::fromUtf8(query)));
        EXPECT_EQ(done.count(), 0) << "the request runs on the event loop, not inside the call";
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 120000));
        EXPECT_FALSE(done.first().first().toBool());
        EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Before"));
        EXPECT_EQ(catalog.drops().size(), 1u);
    }
}

TEST_F(CatalogServer, OverlappingRefreshesLastCompletionWins)
{
    KorvanaLiveOpsCatalog catalog;
    catalog.setTimeoutMs(600000);  // the held answer must not be cut short on a slow machine
    QSignalSpy done(&catalog, &KorvanaLiveOpsCatalog::refreshFinished);
    catalog.refreshFromCloudflare(url(QStringLiteral("hold=first&title=Started%20First")));
    catalog.refreshFromCloudflare(url(QStringLiteral("title=Started%20Second")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 120000));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Started Second"));
    server->write("release first\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 2; }, 120000));
    EXPECT_EQ(catalog.seasonTitle(), QStringLiteral("Started First"));
}

TEST_F(CatalogServer, UnreachableHostChangesNothing)
{
    KorvanaLiveOpsCatalog catalog;
    QSignalSpy done(&catalog, &KorvanaLiveOpsCatalog::refreshFinished);
    catalog.refreshFromCloudflare(QUrl(QStringLiteral("http://127.0.0.1:1/catalog")));
    ASSERT_TRUE(done.wait(120000));
    EXPECT_FALSE(done.first().first().toBool());
    EXPECT_EQ(catalog.drops().size(), 3u);
}

}  // namespace
}  // namespace korvana
