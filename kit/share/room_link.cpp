// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/room_link.h"

#include "core/daily_challenge_seed.h"
#include "share/share_codec.h"

namespace korvana {

bool RoomLinkHosts::isPlainHostName(std::string_view host)
{
    if (host.empty() || host.size() > 253)
        return false;
    std::string_view name = host;
    if (const auto colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return false;
        for (char c : port)
            if (c < '0' || c > '9')
                return false;
        name = host.substr(0, colon);
    }
    if (name.empty() || name.front() == '.' || name.front() == '-' || name.back() == '.' || name.back() == '-')
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return name.find("..") == std::string_view::npos;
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
