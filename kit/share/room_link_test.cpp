// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/room_link.h"

#include "share/share_codec.h"
#include "share/test_python.h"

#include <gtest/gtest.h>

#include <set>

namespace korvana {
namespace {

namespace room = KorvanaCloudflareRoomLink;

Korvana3DBlueprint scene(std::string title)
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, std::move(title), "ambient",
                              {{"screenIn", 135.0}, {"seatFt", 13.5}, {"throw", 1.38}},
                              {{"atmos", true}, {"blackout", false}, {"recliners", true}}, {});
}

TEST(RoomLink, PrefixIsThreeLettersFilledWithS)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"son", "SON"}, {"Sonvara Pro", "SON"}, {"3D ", "DSS"}, {"", "SSS"}, {"a-b", "ABS"},
        {"\xC3\xA9" "x", "XSS"}, {"Q", "QSS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(room::roomPrefix(c.in), c.out) << c.in;
}

TEST(RoomLink, InviteMatchesAnIndependentComputation)
{
    const auto doc = scene("Cinequill 135\" \xC2\xB7 7.1.4 Atmos");
    const auto invite = room::makeInvite("Son", doc);
    // Python computes the digest prefix of our JSON, FNV-1a and the alphabet picks itself.
    const std::string script = R"(
import sys, hashlib
js = sys.stdin.buffer.read()
title = "Cinequill 135\" \u00b7 7.1.4 Atmos"
h = 0xcbf29ce484222325
for b in (hashlib.sha256(js).hexdigest()[:8].upper() + "|" + title).encode():
    h = ((h ^ b) * 0x100000001b3) % 2**64
a = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"
print("SON-" + a[h % 32] + a[(h // 32) % 32] + a[(h // 1024) % 32], end="")
)";
    const auto expected = runPython(script, *blueprintToJSON(doc), {});
    ASSERT_TRUE(expected);
    EXPECT_EQ(invite.roomCode, *expected);
    EXPECT_EQ(invite.previewURL, "https://room.korvana.studio/room/" + invite.roomCode);
    EXPECT_EQ(invite.relayWebSocketURL, "wss://relay.korvana.studio/room/" + invite.roomCode);
    EXPECT_EQ(room::makeInvite("son", doc), invite);
}

TEST(RoomLink, SuffixesSpreadAndAvoidLookAlikes)
{
    std::set<std::string> suffixes;
    for (int i = 0; i < 200; ++i) {
        const auto code = room::makeInvite("Sonvara Pro", scene("Room " + std::to_string(i))).roomCode;
        ASSERT_EQ(code.size(), 7u);
        EXPECT_EQ(code.substr(0, 4), "SON-");
        for (char c : code.substr(4))
            EXPECT_EQ(std::string("IO01").find(c), std::string::npos) << code;
        suffixes.insert(code.substr(4));
    }
    // 200 titles over 32768 suffixes: a handful of collisions at most.
    EXPECT_GE(suffixes.size(), 190u);
}

TEST(RoomLink, HostsComeFromSettingsOnlyWhenPlain)
{
    struct Case { std::optional<std::string> stored; std::string used; };
    const Case cases[] = {
        {std::nullopt, "room.korvana.studio"},
        {"rooms.example.org", "rooms.example.org"},
        {"127.0.0.1:8443", "127.0.0.1:8443"},
        {"", "room.korvana.studio"},
        {"evil.example/path", "room.korvana.studio"},
        {"user@evil.example", "room.korvana.studio"},
        {"a..b", "room.korvana.studio"},
        {"host:", "room.korvana.studio"},
        {"host:123456", "room.korvana.studio"},
        {"host:0", "room.korvana.studio"},
        {"host:00000", "room.korvana.studio"},
        {"host:65536", "room.korvana.studio"},
        {"host:99999", "room.korvana.studio"},
        {"host:1", "host:1"},
        {"host:65535", "host:65535"},
        {"-host", "room.korvana.studio"},
    };
    for (const auto& c : cases) {
        const auto hosts = RoomLinkHosts::fromSettings(c.stored, std::nullopt);
        EXPECT_EQ(hosts.previewHost, c.used) << c.stored.value_or("<none>");
        EXPECT_EQ(hosts.relayHost, kDefaultRoomRelayHost);
    }
    const auto invite = room::makeInvite("Son", scene("t"), RoomLinkHosts::fromSettings("p.example", "r.example:9"));
    EXPECT_EQ(invite.previewURL, "https://p.example/room/" + invite.roomCode);
    EXPECT_EQ(invite.relayWebSocketURL, "wss://r.example:9/room/" + invite.roomCode);
}

}  // namespace
}  // namespace korvana
