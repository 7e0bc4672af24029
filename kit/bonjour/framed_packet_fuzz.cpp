// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever a peer sends in one read: decoding never crashes, and what decodes is a blueprint
// whose own share code decodes to the same blueprint.
#include "bonjour/korvana_bonjour_bridge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > std::size_t(korvana::KorvanaBonjourBridge::maxReadBytes))
        return 0;
    const auto blueprint =
        korvana::KorvanaBonjourBridge::decodeFramedPacket(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (blueprint) {
        const auto package = korvana::KorvanaUGCShareCodec::encode(*blueprint);
        if (!package.shareCode.empty()) {
            const auto again = korvana::KorvanaBonjourBridge::decodeFramedPacket(QByteArray::fromStdString(package.shareCode));
            if (!again || !(*again == *blueprint))
                std::abort();
        }
    }
    return 0;
}
