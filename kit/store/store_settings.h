// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaSetting: the few values the suite leaves to each installation (the host names of its
// web services and the cloud folder). Each has a compiled default and can be overridden with
// UTF-8 text stored in the local defaults under "com.korvana.settings." + its snake-case name
// ("com.korvana.settings.web_hub_host", ...room_preview_host, ...room_relay_host,
// ...app_store_host, ...cloud_folder).
//
//   std::string hub = korvana::settingValue(korvana::KorvanaSetting::webHubHost);   // "hub.korvana.studio"
//   korvana::setSettingValue(korvana::KorvanaSetting::webHubHost, "127.0.0.1:8080",
//                            korvana::KorvanaLocalDefaultsStore::shared());
#pragma once

#include "store/key_value_store.h"
#include "store/local_defaults_store.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korvana {

enum class KorvanaSetting {
    webHubHost,       // live-ops catalog and product preview pages
    roomPreviewHost,  // browser room preview (https)
    roomRelayHost,    // browser room relay (wss)
    appStoreHost,     // product pages: "https://" + host + "/app/id" + store id
    cloudFolder,      // folder of the cloud key-value store; "~/" is the home folder
};

inline constexpr std::array<KorvanaSetting, 5> kAllKorvanaSettings = {
    KorvanaSetting::webHubHost, KorvanaSetting::roomPreviewHost, KorvanaSetting::roomRelayHost,
    KorvanaSetting::appStoreHost, KorvanaSetting::cloudFolder};

std::string_view rawValue(KorvanaSetting setting);
std::optional<KorvanaSetting> settingFromRawValue(std::string_view raw);

// "com.korvana.settings." + the setting's snake-case name
std::string settingKey(KorvanaSetting setting);
// The compiled default; for cloudFolder, KorvanaCloudFolderStore::defaultFolder().
std::string settingDefault(KorvanaSetting setting);
// The stored override when it is non-empty text without line breaks, else the default.
std::string settingValue(KorvanaSetting setting,
                         const KorvanaKeyValueStore& store = KorvanaLocalDefaultsStore::shared());
// Stores an override; an empty value removes it, so the default applies again.
bool setSettingValue(KorvanaSetting setting, std::string_view value,
                     KorvanaKeyValueStore& store = KorvanaLocalDefaultsStore::shared());

// The cloudFolder setting as an absolute folder ("~/x" expanded; a relative path, which would
// depend on the working directory, falls back to the default).
std::filesystem::path cloudFolderFromSetting(const KorvanaKeyValueStore& store);

}  // namespace korvana
