// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/store_settings.h"

#include "core/host_name.h"
#include "core/raw_value_table.h"

#include "store/cloud_folder_store.h"
#include "suite/korvana_app_id.h"

#include <cstdint>
#include <cstdlib>

namespace korvana {

namespace {

struct SettingRow {
    KorvanaSetting setting;
    std::string_view rawValue;
    std::string_view keyName;       // storage keys are lower snake case
    std::string_view defaultValue;  // empty: computed
};

constexpr std::array<SettingRow, 5> kSettingTable = {{
    {KorvanaSetting::webHubHost, "webHubHost", "web_hub_host", "hub.korvana.studio"},
    {KorvanaSetting::roomPreviewHost, "roomPreviewHost", "room_preview_host", "room.korvana.studio"},
    {KorvanaSetting::roomRelayHost, "roomRelayHost", "room_relay_host", "relay.korvana.studio"},
    {KorvanaSetting::appStoreHost, "appStoreHost", "app_store_host", kDefaultAppStoreHost},
    {KorvanaSetting::cloudFolder, "cloudFolder", "cloud_folder", ""},
}};

const SettingRow& rowOf(KorvanaSetting setting)
{
    for (const SettingRow& row : kSettingTable) {
        if (row.setting == setting)
            return row;
    }
    return kSettingTable.front();
}

// A setting is a host name or a folder's path; a stored value longer than any path is not
// one, and is not read (settings are read at start, before the window shows).
constexpr std::uint64_t kMaxSettingBytes = 4096;

std::optional<std::string> storedOverride(KorvanaSetting setting, const KorvanaKeyValueStore& store)
{
    KorvanaKeyValueStore::BoundedData stored = store.dataAtMost(settingKey(setting), kMaxSettingBytes);
    if (stored.found != KorvanaKeyValueStore::BoundedData::Found::bytes)
        return std::nullopt;
    std::string& value = stored.bytes;
    if (value.empty() || value.find_first_of("\r\n", 0) != std::string::npos || value.find('\0') != std::string::npos)
        return std::nullopt;
    return std::move(value);
}

}  // namespace

std::string_view rawValue(KorvanaSetting setting)
{
    return rowOf(setting).rawValue;
}

std::optional<KorvanaSetting> settingFromRawValue(std::string_view raw)
{
    return caseForRawValue(kSettingTable, raw, &SettingRow::setting);
}

std::string settingKey(KorvanaSetting setting)
{
    return "com.korvana.settings." + std::string(rowOf(setting).keyName);
}

std::string settingDefault(KorvanaSetting setting)
{
    if (setting == KorvanaSetting::cloudFolder)
        return KorvanaCloudFolderStore::defaultFolder().string();
    return std::string(rowOf(setting).defaultValue);
}

std::string settingValue(KorvanaSetting setting, const KorvanaKeyValueStore& store)
{
    if (std::optional<std::string> value = storedOverride(setting, store)) {
        // A host setting is used only as a plain host name: it goes into URLs between the
        // scheme and a fixed path, and must not be able to change either.
        if (setting == KorvanaSetting::cloudFolder || isPlainHostName(*value))
            return *value;
    }
    return settingDefault(setting);
}

bool setSettingValue(KorvanaSetting setting, std::string_view value, KorvanaKeyValueStore& store)
{
    if (value.empty())
        return store.remove(settingKey(setting));
    return store.setData(settingKey(setting), value);
}

std::filesystem::path cloudFolderFromSetting(const KorvanaKeyValueStore& store)
{
    const std::optional<std::string> value = storedOverride(KorvanaSetting::cloudFolder, store);
    if (!value)
        return KorvanaCloudFolderStore::defaultFolder();
    if (value->starts_with("~/")) {
        if (const char* home = std::getenv("HOME"); home && home[0] == '/')
            return std::filesystem::path(home) / value->substr(2);
        return KorvanaCloudFolderStore::defaultFolder();
    }
    const std::filesystem::path folder(*value);
    return folder.is_absolute() ? folder : KorvanaCloudFolderStore::defaultFolder();
}

}  // namespace korvana
