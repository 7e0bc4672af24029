// SPDX-License-Identifier: GPL-3.0-or-later
#include "bonjour/dns_sd.h"

#include "bonjour/bonjour_test_support.h"

#include <QSignalSpy>

using namespace korvana;
using namespace korvana::testing;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// Each test has a service type of its own: services of the test before may take a moment to
// leave the network.

// Names are text from the network: dots, quotes, backslashes, markup and non-Latin letters must
// come back exactly as advertised.
TEST(DnsSdTest, AdvertisedNamesReachBrowsersVerbatim)
{
    KORVANA_REQUIRE_AVAHI();
    const QString kType = QStringLiteral("_korvana-names._tcp");
    const QStringList names = {QStringLiteral("Liv's Den. \"Main\" <b>x</b> \\ 1"),
                               QStringLiteral("Кинозал Ω 🎬")};
    QString error;
    auto browse = DnsSdBrowse::create(kType, &error);
    ASSERT_TRUE(browse) << error.toStdString();
    std::vector<std::unique_ptr<DnsSdAdvertisement>> ads;
    for (int i = 0; i < names.size(); ++i) {
        ads.push_back(DnsSdAdvertisement::create(names[i], kType, quint16(40000 + i), &error));
        ASSERT_TRUE(ads.back()) << error.toStdString();
    }
    ASSERT_TRUE(waitFor([&] { return browse->serviceNames().size() == names.size(); }))
        << browse->serviceNames().join(u'|').toStdString();
    QStringList seen = browse->serviceNames();
    seen.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(seen, expected);

    // avahi-browse agrees on the names and ports.
    QList<BrowsedService> resolved;
    ASSERT_TRUE(waitFor([&] {
        resolved = browseResolved(kType);
        return resolved.size() == names.size();
    }));
    for (const BrowsedService& s : resolved)
        EXPECT_EQ(s.port, 40000 + int(names.indexOf(s.name))) << s.name.toStdString();

    QSignalSpy changed(browse.get(), &DnsSdBrowse::servicesChanged);
    ads[0]->cancel();
    EXPECT_TRUE(waitFor([&] { return !changed.isEmpty() && changed.last().at(0).toStringList() == QStringList{names[1]}; }));
    EXPECT_EQ(browse->serviceNames(), QStringList{names[1]});
}

// Another device already answers to the name: the advertisement carries on under the
// alternative name Avahi picks and says so.
TEST(DnsSdTest, NameConflictMovesToTheAlternativeName)
{
    KORVANA_REQUIRE_AVAHI();
    const QString kType = QStringLiteral("_korvana-taken._tcp");
    PublishedService other(QStringLiteral("Den"), kType, 40100);
    ASSERT_TRUE(other.waitEstablished());

    QString error;
    auto ad = DnsSdAdvertisement::create(QStringLiteral("Den"), kType, 40101, &error);
    ASSERT_TRUE(ad) << error.toStdString();
    QSignalSpy established(ad.get(), &DnsSdAdvertisement::established);
    ASSERT_TRUE(waitFor([&] { return established.count() == 1; }));
    EXPECT_EQ(established.at(0).at(0).toString(), QStringLiteral("Den #2"));
    EXPECT_EQ(ad->name(), QStringLiteral("Den #2"));

    QList<BrowsedService> resolved;
    ASSERT_TRUE(waitFor([&] {
        resolved = browseResolved(kType);
        return resolved.size() == 2;
    }));
    for (const BrowsedService& s : resolved)
        EXPECT_EQ(s.port, s.name == QStringLiteral("Den") ? 40100 : 40101) << s.name.toStdString();
}

TEST(DnsSdTest, InvalidNamesAreRefusedAtOnce)
{
    KORVANA_REQUIRE_AVAHI();
    for (const QString& name : {QString(), QString(64, u'x')}) {
        QString error;
        EXPECT_FALSE(DnsSdAdvertisement::create(name, QStringLiteral("_korvana-invalid._tcp"), 40200, &error));
        EXPECT_EQ(error, QStringLiteral("Invalid service name")) << name.size();
    }
}

}  // namespace
