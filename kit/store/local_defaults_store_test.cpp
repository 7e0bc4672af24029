// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/local_defaults_store.h"
#include "store/store_settings.h"
#include "suite/korvana_app_id.h"
#include "core/testing/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvana {
namespace {

namespace fs = std::filesystem;

class LocalDefaultsStoreTest : public ::testing::Test {
protected:
    fs::path file() const { return m_dir / "sub" / "defaults.sqlite3"; }

    testing::ScratchDirectory m_dir{"korvana-defaults"};
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(LocalDefaultsStoreTest, KeepsBytesAcrossReopenForAnyKeyText)
{
    const std::string binary("\0\xff\x01zz\0", 6);
    const struct {
        std::string key;
        std::string value;
    } cases[] = {
        {"com.korvana.workspace_crdt.com.korvana.sonvarapro", R"({"appID":"x"})"},
        {"bytes", binary},
        {"empty value", ""},
        {"'); DROP TABLE korvana_defaults; --", "quoted key"},
        {"ключ · 鍵", "unicode key"},
        {"", "empty key"},
    };
    {
        KorvanaLocalDefaultsStore store(file());
        ASSERT_TRUE(store.isPersistent());
        for (const auto& c : cases)
            ASSERT_TRUE(store.setData(c.key, c.value)) << c.key;
    }
    KorvanaLocalDefaultsStore reopened(file());
    for (const auto& c : cases)
        EXPECT_EQ(reopened.data(c.key), c.value) << c.key;
    EXPECT_EQ(reopened.data("missing"), std::nullopt);

    EXPECT_TRUE(reopened.setData("bytes", "replaced"));
    EXPECT_EQ(reopened.data("bytes"), "replaced");
    EXPECT_TRUE(reopened.remove("bytes"));
    EXPECT_TRUE(reopened.remove("bytes"));
    EXPECT_EQ(reopened.data("bytes"), std::nullopt);
    EXPECT_TRUE(reopened.synchronize());
}

TEST_F(LocalDefaultsStoreTest, TwoInstancesOnOneFileSeeEachOthersWrites)
{
    KorvanaLocalDefaultsStore first(file());
    KorvanaLocalDefaultsStore second(file());
    ASSERT_TRUE(first.setData("k", "from first"));
    EXPECT_EQ(second.data("k"), "from first");
    ASSERT_TRUE(second.setData("k", "from second"));
    EXPECT_EQ(first.data("k"), "from second");
}

// A damaged file is moved aside with its bytes intact and a fresh, working file takes its place.
TEST_F(LocalDefaultsStoreTest, DamagedFileIsSetAsideAndReplaced)
{
    const struct {
        const char* name;
        bool scribbleOverValidFile;
    } cases[] = {{"not a database at all", false}, {"pages overwritten", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file().parent_path());
        fs::create_directories(file().parent_path());
        if (c.scribbleOverValidFile) {
            {
                KorvanaLocalDefaultsStore store(file());
                for (int i = 0; i < 400; ++i)
                    ASSERT_TRUE(store.setData("key" + std::to_string(i), std::string(300, 'v')));
            }
            std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096 + 100);
            const std::string noise(8000, '\x5a');
            f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
        } else {
            std::ofstream(file(), std::ios::binary) << "These are the user's bytes, not SQLite's.\n"
                                                    << std::string(5000, '#');
        }
        const std::string damaged = readFile(file());

        KorvanaLocalDefaultsStore store(file());
        EXPECT_TRUE(store.isPersistent());
        ASSERT_TRUE(store.setAsidePath().has_value());
        EXPECT_EQ(readFile(*store.setAsidePath()), damaged);
        EXPECT_NE(store.setAsidePath()->filename().string().find("defaults.sqlite3.damaged-"), std::string::npos);
        EXPECT_EQ(store.data("key1"), std::nullopt);
        EXPECT_TRUE(store.setData("fresh", "works"));

        KorvanaLocalDefaultsStore again(file());
        EXPECT_FALSE(again.setAsidePath().has_value());
        EXPECT_EQ(again.data("fresh"), "works");
    }
}

TEST_F(LocalDefaultsStoreTest, UnusableLocationKeepsValuesInMemory)
{
    std::ofstream(m_dir / "sub") << "a file where the folder should be";
    KorvanaLocalDefaultsStore store(file());
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(store.setData("k", "v"));
    EXPECT_EQ(store.data("k"), "v");
    EXPECT_TRUE(fs::is_regular_file(m_dir / "sub"));
}

TEST_F(LocalDefaultsStoreTest, SettingsFallBackToDefaultsUnlessOverridden)
{
    KorvanaLocalDefaultsStore store(file());
    for (KorvanaSetting setting : kAllKorvanaSettings) {
        SCOPED_TRACE(std::string(rawValue(setting)));
        EXPECT_EQ(settingFromRawValue(rawValue(setting)), setting);
        EXPECT_FALSE(settingDefault(setting).empty());
        EXPECT_EQ(settingValue(setting, store), settingDefault(setting));

        const std::string custom = setting == KorvanaSetting::cloudFolder ? "/custom/value" : "custom.example:8443";
        ASSERT_TRUE(setSettingValue(setting, custom, store));
        EXPECT_EQ(settingValue(setting, store), custom);
        ASSERT_TRUE(store.setData(settingKey(setting), "two\nlines"));
        EXPECT_EQ(settingValue(setting, store), settingDefault(setting));
        ASSERT_TRUE(setSettingValue(setting, "", store));
        EXPECT_EQ(store.data(settingKey(setting)), std::nullopt);
    }
    // Host settings go into URLs between the scheme and a fixed path: anything but a plain host
    // name falls back to the default.
    for (const char* hostile : {"evil.example/x?", "user@evil.example", "evil.example#", "evil example",
                                "https://evil.example", "evil.example:80:80", ""}) {
        ASSERT_TRUE(store.setData(settingKey(KorvanaSetting::webHubHost), hostile));
        EXPECT_EQ(settingValue(KorvanaSetting::webHubHost, store), settingDefault(KorvanaSetting::webHubHost))
            << hostile;
    }
    EXPECT_EQ(settingFromRawValue("WebHubHost"), std::nullopt);
    EXPECT_EQ(settingKey(KorvanaSetting::cloudFolder), "com.korvana.settings.cloud_folder");
    EXPECT_EQ(settingKey(KorvanaSetting::appStoreHost), "com.korvana.settings.app_store_host");
    EXPECT_EQ(settingDefault(KorvanaSetting::appStoreHost), kDefaultAppStoreHost);
}

TEST_F(LocalDefaultsStoreTest, CloudFolderSettingIsAlwaysAnAbsoluteFolder)
{
    KorvanaLocalDefaultsStore store(file());
    const fs::path home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const struct {
        std::string stored;
        fs::path expected;
    } cases[] = {
        {"", KorvanaLocalDefaultsStore::defaultPath().parent_path() / "cloud-kv"},
        {"/srv/sync/korvana", "/srv/sync/korvana"},
        {"relative/folder", KorvanaLocalDefaultsStore::defaultPath().parent_path() / "cloud-kv"},
        {"~/Sync/korvana", home / "Sync/korvana"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(setSettingValue(KorvanaSetting::cloudFolder, c.stored, store));
        EXPECT_EQ(cloudFolderFromSetting(store), c.expected) << c.stored;
    }
}

}  // namespace
}  // namespace korvana
