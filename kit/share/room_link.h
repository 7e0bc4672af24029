// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaCloudflareRoomLink: the browser room of a shared scene. The room code is three
// letters of the product's name, a hyphen and three characters picked by FNV-1a from the
// blueprint's digest prefix and title, so the same scene always lands in the same room:
//
//   auto invite = korvana::KorvanaCloudflareRoomLink::makeInvite("Son", blueprint);
//   invite.roomCode;           // "SON-K7Q"
//   invite.previewURL;         // "https://room.korvana.studio/room/SON-K7Q"
//   invite.relayWebSocketURL;  // "wss://relay.korvana.studio/room/SON-K7Q"
//
// The two host names are settings. A caller that has the local defaults store reads
// kRoomPreviewHostSetting and kRoomRelayHostSetting from it and passes them through
// RoomLinkHosts::fromSettings, which keeps the compiled default for a missing or malformed
// value.
#pragma once

#include "blueprint/korvana_3d_blueprint.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvana {

struct CloudflareRoomInvite {
    std::string roomCode;           // e.g. "SON-K7Q"
    std::string previewURL;         // "https://" + preview host + "/room/" + roomCode
    std::string relayWebSocketURL;  // "wss://" + relay host + "/room/" + roomCode

    bool operator==(const CloudflareRoomInvite&) const = default;
};

inline constexpr std::string_view kRoomPreviewHostSetting = "com.korvana.settings.room_preview_host";
inline constexpr std::string_view kRoomRelayHostSetting = "com.korvana.settings.room_relay_host";
inline constexpr std::string_view kDefaultRoomPreviewHost = "room.korvana.studio";
inline constexpr std::string_view kDefaultRoomRelayHost = "relay.korvana.studio";

struct RoomLinkHosts {
    std::string previewHost{kDefaultRoomPreviewHost};
    std::string relayHost{kDefaultRoomRelayHost};

    // Stored values, each used only when it is a plain host name ("name.example" or
    // "name.example:8443": letters, digits, "-", "." and an optional port); anything else,
    // or nothing, keeps the default. A stored value can therefore never change the URL's
    // scheme or path.
    static RoomLinkHosts fromSettings(const std::optional<std::string>& previewHost,
                                      const std::optional<std::string>& relayHost);
    static bool isPlainHostName(std::string_view host);

    bool operator==(const RoomLinkHosts&) const = default;
};

namespace KorvanaCloudflareRoomLink {

// The 32 characters of the suffix: A to Z without I and O, then 2 to 9.
inline constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Upper-cases prefix, keeps its letters A-Z in order, the first three, filled with "S".
std::string roomPrefix(std::string_view prefix);

CloudflareRoomInvite makeInvite(std::string_view prefix, const Korvana3DBlueprint& blueprint,
                                const RoomLinkHosts& hosts = {});

}  // namespace KorvanaCloudflareRoomLink

}  // namespace korvana
