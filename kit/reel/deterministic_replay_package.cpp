// SPDX-License-Identifier: GPL-3.0-or-later
#include "reel/deterministic_replay_package.h"

#include "core/canonical_json.h"
#include "core/json_read.h"
#include "reel/lzfse.h"

namespace korvana {

std::optional<std::string> replayJson(const DeterministicReplayPackage& package)
{
    JsonArray keyframes;
    keyframes.reserve(package.keyframes.size());
    for (const ReplayKeyframe& k : package.keyframes) {
        JsonObject o;
        o["tSec"] = k.tSec;
        o["actionTag"] = k.actionTag;
        o["valueA"] = k.valueA;
        o["valueB"] = k.valueB;
        keyframes.emplace_back(std::move(o));
    }
    JsonObject doc;
    doc["appID"] = package.appID;
    doc["dailySeedID"] = package.dailySeedID;
    doc["createdEpochSec"] = package.createdEpochSec;
    doc["keyframes"] = std::move(keyframes);
    return writeCanonicalJson(doc);
}

std::optional<std::vector<std::uint8_t>> encodeReplayUnder50KB(const DeterministicReplayPackage& package)
{
    const auto json = replayJson(package);
    if (!json || json->size() > kReplayJsonLimitBytes)
        return std::nullopt;
    auto packed = lzfse::encode({reinterpret_cast<const std::uint8_t*>(json->data()), json->size()});
    if (packed.size() >= kReplayLimitBytes)
        return std::nullopt;
    return packed;
}

std::optional<DeterministicReplayPackage> decodeReplay(std::span<const std::uint8_t> bytes)
{
    const auto raw = lzfse::decode(bytes, kReplayJsonLimitBytes);
    if (!raw)
        return std::nullopt;
    return parseReplayJson({reinterpret_cast<const char*>(raw->data()), raw->size()});
}

std::optional<DeterministicReplayPackage> parseReplayJson(std::string_view text)
{
    const auto json = parseJson(text);
    if (!json || !json->is_object())
        return std::nullopt;
    DeterministicReplayPackage package;
    auto appID = jsonString(*json, "appID");
    auto seed = jsonString(*json, "dailySeedID");
    auto created = jsonInt64(*json, "createdEpochSec");
    const nlohmann::json* keyframes = jsonMember(*json, "keyframes");
    if (!appID || !seed || !created || !keyframes || !keyframes->is_array())
        return std::nullopt;
    package.appID = std::move(*appID);
    package.dailySeedID = std::move(*seed);
    package.createdEpochSec = *created;
    package.keyframes.reserve(keyframes->size());
    for (const nlohmann::json& k : *keyframes) {
        if (!k.is_object())
            return std::nullopt;
        auto t = jsonFloat32(k, "tSec");
        auto tag = jsonString(k, "actionTag");
        auto a = jsonFloat32(k, "valueA");
        auto b = jsonFloat32(k, "valueB");
        if (!t || !tag || !a || !b)
            return std::nullopt;
        package.keyframes.push_back(ReplayKeyframe{*t, std::move(*tag), *a, *b});
    }
    return package;
}

}  // namespace korvana
