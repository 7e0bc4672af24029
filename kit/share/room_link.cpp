// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/room_link.h"

#include "core/host_name.h"

#include "core/daily_challenge_seed.h"
#include "share/share_codec.h"

namespace korvana {

bool RoomLinkHosts::isPlainHostName(std::string_view host)
{
    return korvana::isPlainHostName(host);
}

RoomLinkHosts RoomLinkHosts::fromSettings(const std::optional<std::string>& previewHost,
                                          const std::optional<std::string>& relayHost)
{
    RoomLinkHosts hosts;
    if (previewHost && isPlainHostName(*previewHost))
        hosts.previewHost = *previewHost;
    if (relayHost && isPlainHostName(*relayHost))
        hosts.relayHost = *relayHost;
    return hosts;
}

namespace KorvanaCloudflareRoomLink {

std::string roomPrefix(std::string_view prefix)
{
    std::string letters;
    for (char c : prefix) {
        if (letters.size() == 3)
            break;
        if (c >= 'a' && c <= 'z')
            letters.push_back(static_cast<char>(c - 'a' + 'A'));
        else if (c >= 'A' && c <= 'Z')
            letters.push_back(c);
    }
    letters.append(3 - letters.size(), 'S');
    return letters;
}

CloudflareRoomInvite makeInvite(std::string_view prefix, const Korvana3DBlueprint& blueprint, const RoomLinkHosts& hosts)
{
    const std::string digest = KorvanaUGCShareCodec::encode(blueprint).sha256Prefix;
    const std::uint64_t h = KorvanaDailyChallengeSeed::deterministicHash(digest, blueprint.title());
    std::string code = roomPrefix(prefix) + "-";
    code.push_back(alphabet[h % 32]);
    code.push_back(alphabet[(h / 32) % 32]);
    code.push_back(alphabet[(h / 1024) % 32]);
    return CloudflareRoomInvite{code, "https://" + hosts.previewHost + "/room/" + code,
                                "wss://" + hosts.relayHost + "/room/" + code};
}

}  // namespace KorvanaCloudflareRoomLink

}  // namespace korvana
