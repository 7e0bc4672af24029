// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/universal_workspace_ledger.h"

#include "core/canonical_json.h"
#include "core/json_read.h"
#include "core/sha256.h"

#include <algorithm>

namespace korvana {

namespace {

// The entries of incoming replace those of held when incoming is at least as new; entries
// held alone are never dropped, entries new to held are always added.
template <typename Map>
Map mergeByStamp(const Map& held, const Map& incoming, bool incomingWins)
{
    Map result = held;
    for (const auto& [key, value] : incoming) {
        auto [it, inserted] = result.try_emplace(key, value);
        if (!inserted && incomingWins)
            it->second = value;
    }
    return result;
}

template <typename Value, typename Convert>
std::optional<std::map<std::string, Value>> readMap(const nlohmann::json& object, std::string_view key,
                                                    Convert convert)
{
    const nlohmann::json* member = jsonMember(object, key);
    if (!member || !member->is_object())
        return std::nullopt;
    std::map<std::string, Value> result;
    for (const auto& [entryKey, entryValue] : member->items()) {
        std::optional<Value> value = convert(entryValue);
        if (!value)
            return std::nullopt;
        result.emplace(entryKey, std::move(*value));
    }
    return result;
}

std::optional<std::string> asString(const nlohmann::json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return value.get<std::string>();
}

}  // namespace

UniversalWorkspaceLedger UniversalWorkspaceLedger::mergeCRDT(const UniversalWorkspaceLedger& a,
                                                             const UniversalWorkspaceLedger& b)
{
    const bool incomingWins = a.updatedEpochSec <= b.updatedEpochSec;
    UniversalWorkspaceLedger merged;
    merged.appID = a.appID;
    merged.savedBlueprintsByID = mergeByStamp(a.savedBlueprintsByID, b.savedBlueprintsByID, incomingWins);
    merged.preferences = mergeByStamp(a.preferences, b.preferences, incomingWins);
    merged.highScores = a.highScores;
    for (const auto& [key, score] : b.highScores) {
        auto [it, inserted] = merged.highScores.try_emplace(key, score);
        if (!inserted)
            it->second = std::max(it->second, score);
    }
    merged.updatedEpochSec = incomingWins ? b.updatedEpochSec : a.updatedEpochSec;
    return merged;
}

std::optional<std::string> UniversalWorkspaceLedger::toJSON() const
{
    JsonObject blueprints;
    for (const auto& [id, code] : savedBlueprintsByID)
        blueprints.emplace(id, code);
    JsonObject scores;
    for (const auto& [key, score] : highScores)
        scores.emplace(key, score);
    JsonObject prefs;
    for (const auto& [key, value] : preferences)
        prefs.emplace(key, value);
    JsonObject ledger;
    ledger.emplace("appID", appID);
    ledger.emplace("updatedEpochSec", updatedEpochSec);
    ledger.emplace("savedBlueprintsByID", std::move(blueprints));
    ledger.emplace("highScores", std::move(scores));
    ledger.emplace("preferences", std::move(prefs));
    return writeCanonicalJson(ledger);
}

std::optional<UniversalWorkspaceLedger> UniversalWorkspaceLedger::fromJSON(std::string_view bytes)
{
    const std::optional<nlohmann::json> json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    std::optional<std::string> appID = jsonString(*json, "appID");
    std::optional<double> stamp = jsonFloat64(*json, "updatedEpochSec");
    auto blueprints = readMap<std::string>(*json, "savedBlueprintsByID", asString);
    auto scores = readMap<std::int64_t>(*json, "highScores", [](const nlohmann::json& v) { return jsonAsInt64(v); });
    auto prefs = readMap<std::string>(*json, "preferences", asString);
    if (!appID || !stamp || !blueprints || !scores || !prefs)
        return std::nullopt;
    return UniversalWorkspaceLedger{std::move(*appID), *stamp, std::move(*blueprints), std::move(*scores),
                                    std::move(*prefs)};
}

std::string UniversalWorkspaceLedger::canonicalSHA256() const
{
    const std::optional<std::string> json = toJSON();
    return json ? sha256Hex(*json) : std::string();
}

}  // namespace korvana
