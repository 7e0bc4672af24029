// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_app_id.h"

#include "core/canonical_json.h"
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace korvana {
namespace {

TEST(KorvanaAppID, OwnIdentityIsOrdinal18)
{
    EXPECT_EQ(allKorvanaAppIDs()[18], KorvanaAppID::sonvaraPro);
    EXPECT_EQ(rawValue(KorvanaAppID::sonvaraPro), "com.korvana.sonvarapro");
    EXPECT_EQ(displayName(KorvanaAppID::sonvaraPro), "Sonvara Pro");
    EXPECT_EQ(iconSymbol(KorvanaAppID::sonvaraPro), "hifispeaker.2.fill");
    EXPECT_EQ(shortTagline(KorvanaAppID::sonvaraPro), "3D Room Acoustics & Bass-Trap CAD Studio");
    EXPECT_EQ(appStoreURL(KorvanaAppID::sonvaraPro, "store.example"),
              "https://store.example/app/id" + std::string(appleAppID(KorvanaAppID::sonvaraPro)));
}

TEST(KorvanaAppID, RawValuesAreExactAndDistinct)
{
    EXPECT_EQ(appIDFromRawValue("com.korvana.sonvarapro"), KorvanaAppID::sonvaraPro);
    for (const char* bad : {"COM.KORVANA.SONVARAPRO", "com.korvana.sonvarapro ", "sonvaraPro", ""})
        EXPECT_FALSE(appIDFromRawValue(bad)) << bad;

    std::set<std::string_view> raws, storeIDs;
    for (auto app : allKorvanaAppIDs()) {
        const auto& info = appInfo(app);
        EXPECT_TRUE(raws.insert(info.rawValue).second) << info.rawValue;
        EXPECT_TRUE(storeIDs.insert(info.appleAppID).second) << info.appleAppID;
        EXPECT_TRUE(info.rawValue.starts_with("com.korvana.")) << info.rawValue;
        EXPECT_EQ(info.appleAppID.size(), 10u);
        for (char c : info.appleAppID)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << info.appleAppID;
        // Room codes take the first three characters of the display name as letters.
        ASSERT_GE(info.displayName.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(info.displayName[i]))) << info.displayName;
        EXPECT_FALSE(info.iconSymbol.empty());
        EXPECT_FALSE(info.shortTagline.empty());
        // Written to JSON as its raw value and read back as the same case.
        const auto json = writeCanonicalJson(JsonArray{JsonValue(rawValue(app))});
        ASSERT_TRUE(json);
        EXPECT_EQ(appIDFromRawValue(parseJson(*json)->at(0).get<std::string>()), app);
    }
    EXPECT_EQ(raws.size(), 24u);
}

}  // namespace
}  // namespace korvana
