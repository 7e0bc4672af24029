// SPDX-License-Identifier: GPL-3.0-or-later
#include "share/share_codec.h"

#include "core/base64.h"
#include "core/sha256.h"
#include "core/text_trim.h"
#include "share/raw_deflate.h"

#include <cctype>
#include <cmath>

namespace korvana::KorvanaUGCShareCodec {

namespace {

bool coordinateInBounds(float v)
{
    // false for NaN as well
    return std::fabs(v) <= maxCoordinateMagnitude;
}

std::optional<Korvana3DBlueprint> readIfDigestMatches(std::string_view json, std::string_view givenPrefix)
{
    if (digestPrefix(json) != givenPrefix)
        return std::nullopt;
    return blueprintFromJSON(json);
}

}  // namespace

std::string digestPrefix(std::string_view json)
{
    const Sha256Digest digest = sha256(json);
    std::string prefix = hexLower(digest.data(), 4);
    for (char& c : prefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return prefix;
}

BlueprintSharePackage encode(const Korvana3DBlueprint& blueprint)
{
    BlueprintSharePackage package;
    package.isValid = true;
    if (isBlank(blueprint.title())) {
        package.validationNotes.emplace_back("Blueprint title cannot be empty.");
        package.isValid = false;
    }
    if (static_cast<std::int64_t>(blueprint.nodes().size()) > maxNodeCount) {
        package.validationNotes.emplace_back("Node count exceeds 256 limit.");
        package.isValid = false;
    }
    for (const auto& node : blueprint.nodes()) {
        if (!coordinateInBounds(node.x) || !coordinateInBounds(node.y) || !coordinateInBounds(node.z)) {
            package.validationNotes.push_back("Node '" + node.kind + "' coordinates out of playable bounds.");
            package.isValid = false;
            break;
        }
    }

    const auto json = blueprintToJSON(blueprint);
    if (!json) {
        BlueprintSharePackage failed;
        failed.isValid = false;
        failed.validationNotes = {"JSON encode failed"};
        return failed;
    }
    // A stream that does not fit the compressor's buffer travels uncompressed; decode
    // recognises it because it does not inflate to JSON with the right digest.
    const std::string payload = rawDeflate(*json).value_or(*json);
    package.sha256Prefix = digestPrefix(*json);
    package.shareCode = std::string(codePrefix) + package.sha256Prefix + "-" + base64UrlEncode(payload);
    package.deepLinkURL = std::string(deepLinkPrefix) + package.shareCode;
    package.compressedBytes = static_cast<std::int64_t>(payload.size());
    package.rawJSONBytes = static_cast<std::int64_t>(json->size());
    if (package.compressedBytes <= maxCompressedBytes) {
        package.validationNotes.push_back("Verified " + std::to_string(package.compressedBytes) + " B compressed (" +
                                          std::to_string(package.rawJSONBytes) + " B JSON) \xC2\xB7 SHA-256 " +
                                          package.sha256Prefix);
    } else {
        package.validationNotes.push_back("Compressed payload (" + std::to_string(package.compressedBytes) +
                                          " B) exceeds 4 KB share limit.");
        package.isValid = false;
    }
    return package;
}

std::optional<Korvana3DBlueprint> decode(std::string_view text)
{
    std::string_view kept = trimmedWhitespace(text);
    if (const auto at = kept.find("code="); at != std::string_view::npos) {
        kept.remove_prefix(at + 5);
        if (const auto amp = kept.find('&'); amp != std::string_view::npos)
            kept = kept.substr(0, amp);
    }
    if (!kept.starts_with(codePrefix))
        return std::nullopt;
    kept.remove_prefix(codePrefix.size());
    const auto dash = kept.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    std::string givenPrefix(kept.substr(0, dash));
    for (char& c : givenPrefix)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto payload = base64UrlDecode(kept.substr(dash + 1));
    if (!payload)
        return std::nullopt;
    if (const auto inflated = rawInflate(*payload)) {
        if (auto blueprint = readIfDigestMatches(*inflated, givenPrefix))
            return blueprint;
    }
    // Uncompressed payload: the JSON itself (it may even inflate to something by accident).
    return readIfDigestMatches(*payload, givenPrefix);
}

}  // namespace korvana::KorvanaUGCShareCodec
