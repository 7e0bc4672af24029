// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaUGCShareCodec: turns a blueprint into a compact, self-checking share code and back.
//
//   "KV3D-" + 8 upper-case hex digits (first 4 bytes of SHA-256 over the blueprint's JSON)
//   + "-" + URL-safe base64 (no padding) of the raw-DEFLATE-compressed JSON
//
// Encoding also checks the sharing limits (a title that is not blank, at most 256 nodes, node
// coordinates finite and within 10,000, a payload of at most 4096 bytes) and reports them as
// notes; decoding accepts a bare code, a code inside white space, a deep link or any text with
// "code=" + code, and gives nothing for everything else.
//
//   auto package = korvana::KorvanaUGCShareCodec::encode(blueprint);
//   package.shareCode;        // "KV3D-1A2B3C4D-q1ZKy8..."
//   package.deepLinkURL;      // "korvana-3d://blueprint?code=KV3D-1A2B3C4D-q1ZKy8..."
//   auto back = korvana::KorvanaUGCShareCodec::decode("see korvana-3d://blueprint?code=KV3D-...");
#pragma once

#include "blueprint/korvana_3d_blueprint.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvana {

struct BlueprintSharePackage {
    std::string shareCode;        // empty when the JSON could not be written
    std::string deepLinkURL;      // empty as above
    std::int64_t compressedBytes = 0;  // payload length before base64
    std::int64_t rawJSONBytes = 0;
    std::string sha256Prefix;     // 8 upper-case hex digits, as written into the code
    bool isValid = false;         // every sharing limit met
    std::vector<std::string> validationNotes;

    bool operator==(const BlueprintSharePackage&) const = default;
};

namespace KorvanaUGCShareCodec {

inline constexpr std::int64_t maxCompressedBytes = 4096;
inline constexpr std::int64_t maxNodeCount = 256;
inline constexpr float maxCoordinateMagnitude = 10000.0f;
inline constexpr std::string_view codePrefix = "KV3D-";
inline constexpr std::string_view deepLinkPrefix = "korvana-3d://blueprint?code=";

// Never fails: problems are reported through isValid and validationNotes.
BlueprintSharePackage encode(const Korvana3DBlueprint& blueprint);

// The document, or nothing (without a reason) for text that holds no intact share code.
std::optional<Korvana3DBlueprint> decode(std::string_view text);

// The 8-digit upper-case digest prefix of JSON bytes.
std::string digestPrefix(std::string_view json);

}  // namespace KorvanaUGCShareCodec

}  // namespace korvana
