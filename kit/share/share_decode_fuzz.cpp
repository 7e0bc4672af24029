// SPDX-License-Identifier: GPL-3.0-or-later
//
// Fuzzes share code decoding two ways: the input as pasted text, and the input as a payload
// wrapped into a code whose digest matches what it inflates to (so the inflater and the JSON
// reader see arbitrary data behind a valid prefix). Whatever decodes must re-encode and decode
// to the same document.
#include "core/base64.h"
#include "share/raw_deflate.h"
#include "share/share_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void checkRoundTrip(const korvana::Korvana3DBlueprint& blueprint)
{
    const auto package = korvana::KorvanaUGCShareCodec::encode(blueprint);
    // A decoded document holds only finite numbers, so it can always be written again.
    if (package.shareCode.empty())
        std::abort();
    // Canonical JSON can be longer than what was decoded ("/" becomes "\/"); past the inflate
    // cap a code cannot carry it back, by design.
    if (package.rawJSONBytes > static_cast<std::int64_t>(korvana::kMaxInflatedBytes))
        return;
    const auto again = korvana::KorvanaUGCShareCodec::decode(package.shareCode);
    if (!again || !(*again == blueprint))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto blueprint = korvana::KorvanaUGCShareCodec::decode(input))
        checkRoundTrip(*blueprint);

    const auto inflated = korvana::rawInflate(input);
    if (inflated && inflated->size() > korvana::kMaxInflatedBytes)
        std::abort();
    const std::string json = inflated.value_or(std::string(input));
    const std::string code = "KV3D-" + korvana::KorvanaUGCShareCodec::digestPrefix(json) + "-" +
                             korvana::base64UrlEncode(input);
    if (auto blueprint = korvana::KorvanaUGCShareCodec::decode(code))
        checkRoundTrip(*blueprint);
    return 0;
}
