// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/testing/qt_application.h"
#include "share/korvana_blueprint_share_model.h"
#include "share/korvana_share_menu.h"
#include "suite/korvana_portfolio_graph.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>
#include <QUrlQuery>

namespace korvana {
namespace {

constexpr const char* kApp = "com.korvana.sonvarapro";

Korvana3DBlueprint theater(const std::string& title = "Cinequill 135\" · 7.1.4 Atmos")
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, title, "blackout",
                              {{"screenIn", 135.0}, {"seatFt", 12.0}, {"throw", 1.38}},
                              {{"blackout", true}, {"recliners", true}, {"atmos", true}}, {});
}

QString json(const Korvana3DBlueprint& b)
{
    return QString::fromStdString(*blueprintToJSON(b));
}

struct ShareModelTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        korvana::testing::qtApplication<QGuiApplication>();
    }
};

TEST_F(ShareModelTest, PackageIsComputedOnceFromTheFirstBlueprint)
{
    KorvanaBlueprintShareModel model;
    model.setAppID(QString::fromUtf8(kApp));
    model.setBlueprintJson(json(theater()));
    const auto package = KorvanaUGCShareCodec::encode(theater());
    EXPECT_EQ(model.shareCode().toStdString(), package.shareCode);
    EXPECT_EQ(model.compressedBytes(), package.compressedBytes);
    EXPECT_EQ(model.title(), QStringLiteral("Cinequill 135\" · 7.1.4 Atmos"));
    EXPECT_TRUE(model.roomCode().startsWith(QStringLiteral("SON-"))) << model.roomCode().toStdString();
    EXPECT_EQ(model.previewURL(), QStringLiteral("https://room.korvana.studio/room/") + model.roomCode());

    model.setBlueprintJson(json(theater("Another room")));
    EXPECT_EQ(model.shareCode().toStdString(), package.shareCode) << "fixed for the presentation";
}

TEST_F(ShareModelTest, LoadTakesCodesAndDeepLinksAndRejectsTamperedOnes)
{
    const std::string code = KorvanaUGCShareCodec::encode(theater("Demo")).shareCode;
    std::string tampered = code;
    char& c = tampered[tampered.size() - 10];
    c = (c == 'A') ? 'B' : 'A';
    struct Case { std::string text; bool ok; };
    const Case cases[] = {
        {code, true},
        {"  \n" + code + "\n", true},
        {"korvana-3d://blueprint?code=" + code, true},
        {"Open my room: korvana-3d://blueprint?code=" + code + "&from=mail", true},
        {tampered, false},
        {"KV3D-00000000-AAAA", false},
        {"<b>hello</b>", false},
    };
    for (const auto& k : cases) {
        KorvanaBlueprintShareModel model;
        model.setAppID(QString::fromUtf8(kApp));
        model.setBlueprintJson(json(theater()));
        QSignalSpy imported(&model, &KorvanaBlueprintShareModel::imported);
        EXPECT_EQ(model.load(QString::fromStdString(k.text)), k.ok) << k.text;
        if (k.ok) {
            ASSERT_EQ(imported.count(), 1);
            EXPECT_EQ(imported.first().at(1).toString(), QStringLiteral("Demo"));
            EXPECT_EQ(blueprintFromJSON(imported.first().at(0).toString().toStdString()), theater("Demo"));
            EXPECT_EQ(model.statusBanner(), QStringLiteral("Loaded \"Demo\"!"));
        } else {
            EXPECT_EQ(imported.count(), 0);
            EXPECT_EQ(model.statusBanner(), QStringLiteral("Invalid or incomplete KV3D share code."));
        }
    }
}

TEST_F(ShareModelTest, ImportTextMustHoldMoreThanWhiteSpace)
{
    KorvanaBlueprintShareModel model;
    EXPECT_FALSE(model.hasImportText(QString()));
    EXPECT_FALSE(model.hasImportText(QStringLiteral(" \n\t \r\n")));
    EXPECT_FALSE(model.hasImportText(QStringLiteral("\u00a0\u2003")));
    EXPECT_TRUE(model.hasImportText(QStringLiteral("  K ")));
}

TEST_F(ShareModelTest, SharingAndImportingRecordTheMilestone)
{
    auto& graph = KorvanaPortfolioGraph::shared();
    const auto before = graph.loadMerged().sharedBlueprintCount;
    KorvanaBlueprintShareModel model;
    model.setAppID(QString::fromUtf8(kApp));
    model.setBlueprintJson(json(theater()));
    model.recordShared();
    model.load(QString::fromStdString(KorvanaUGCShareCodec::encode(theater("Demo")).shareCode));
    model.load(QStringLiteral("not a code"));
    EXPECT_EQ(graph.loadMerged().sharedBlueprintCount, before + 2);
}

TEST(KorvanaShareMenu, MailtoKeepsTextInsideItsValues)
{
    const QUrl url = KorvanaShareMenu::mailtoUrl(QStringLiteral("Cinequill 135\" & more"),
                                                 QStringLiteral("KV3D-1&cc=evil@example.com\n#x%20"));
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(url.path().isEmpty()) << "no recipient";
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Cinequill 135\" & more"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("KV3D-1&cc=evil@example.com\n#x%20"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("cc")));
}

}  // namespace
}  // namespace korvana
