// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_studio_profile.h"

#include "core/canonical_json.h"
#include "core/json_read.h"
#include "core/sha256.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace korvana {

namespace {

JsonArray toArray(const std::set<std::string>& set)
{
    // std::set iterates in ascending byte order, which is what the canonical form asks for.
    JsonArray out;
    out.reserve(set.size());
    for (const auto& s : set)
        out.emplace_back(s);
    return out;
}

std::optional<std::set<std::string>> readStringSet(const nlohmann::json& object, std::string_view key)
{
    const auto* member = jsonMember(object, key);
    if (!member || !member->is_array())
        return std::nullopt;
    std::set<std::string> out;
    for (const auto& element : *member) {
        if (!element.is_string())
            return std::nullopt;
        out.insert(element.get<std::string>());
    }
    return out;
}

std::set<std::string> unite(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::set<std::string> out = a;
    out.insert(b.begin(), b.end());
    return out;
}

}  // namespace

double currentEpochSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

KorvanaStudioProfile KorvanaStudioProfile::empty(double updatedEpochSec)
{
    KorvanaStudioProfile p;
    p.updatedEpochSec = updatedEpochSec;
    return p;
}

KorvanaStudioProfile KorvanaStudioProfile::mergeCRDT(const KorvanaStudioProfile& other) const
{
    KorvanaStudioProfile m;
    m.schemaVersion = std::max(schemaVersion, other.schemaVersion);
    m.updatedEpochSec = std::max(updatedEpochSec, other.updatedEpochSec);
    m.visitedApps = unite(visitedApps, other.visitedApps);
    m.milestones = unite(milestones, other.milestones);
    m.unlockedRewardIDs = unite(unlockedRewardIDs, other.unlockedRewardIDs);
    m.sharedBlueprintCount = std::max(sharedBlueprintCount, other.sharedBlueprintCount);
    m.voiceCommandsExecuted = std::max(voiceCommandsExecuted, other.voiceCommandsExecuted);
    m.bestMetrics = bestMetrics;
    for (const auto& [key, value] : other.bestMetrics) {
        const auto it = bestMetrics.find(key);
        const double mine = it == bestMetrics.end() ? std::numeric_limits<double>::lowest() : it->second;
        m.bestMetrics[key] = std::max(mine, value);
    }
    return m;
}

std::optional<std::string> encodeStudioProfile(const KorvanaStudioProfile& p)
{
    JsonObject metrics;
    for (const auto& [key, value] : p.bestMetrics)
        metrics[key] = value;
    JsonObject doc;
    doc["schemaVersion"] = p.schemaVersion;
    doc["updatedEpochSec"] = p.updatedEpochSec;
    doc["visitedApps"] = toArray(p.visitedApps);
    doc["milestones"] = toArray(p.milestones);
    doc["unlockedRewardIDs"] = toArray(p.unlockedRewardIDs);
    doc["sharedBlueprintCount"] = p.sharedBlueprintCount;
    doc["voiceCommandsExecuted"] = p.voiceCommandsExecuted;
    doc["bestMetrics"] = std::move(metrics);
    return writeCanonicalJson(doc);
}

std::optional<KorvanaStudioProfile> decodeStudioProfile(std::string_view bytes)
{
    const auto json = parseJson(bytes);
    if (!json || !json->is_object())
        return std::nullopt;
    KorvanaStudioProfile p;
    const auto schema = jsonInt64(*json, "schemaVersion");
    const auto updated = jsonFloat64(*json, "updatedEpochSec");
    auto visited = readStringSet(*json, "visitedApps");
    auto milestones = readStringSet(*json, "milestones");
    auto unlocked = readStringSet(*json, "unlockedRewardIDs");
    const auto shared = jsonInt64(*json, "sharedBlueprintCount");
    const auto voice = jsonInt64(*json, "voiceCommandsExecuted");
    const auto* metrics = jsonMember(*json, "bestMetrics");
    if (!schema || !updated || !visited || !milestones || !unlocked || !shared || !voice || !metrics ||
        !metrics->is_object())
        return std::nullopt;
    for (const auto& [key, value] : metrics->items()) {
        const auto v = jsonAsFloat64(value);
        if (!v)
            return std::nullopt;
        p.bestMetrics[key] = *v;
    }
    p.schemaVersion = *schema;
    p.updatedEpochSec = *updated;
    p.visitedApps = std::move(*visited);
    p.milestones = std::move(*milestones);
    p.unlockedRewardIDs = std::move(*unlocked);
    p.sharedBlueprintCount = *shared;
    p.voiceCommandsExecuted = *voice;
    return p;
}

std::optional<std::string> canonicalStudioProfileJson(const KorvanaStudioProfile& p)
{
    JsonArray keys, values;
    for (const auto& [key, value] : p.bestMetrics) {  // std::map: keys ascending
        keys.emplace_back(key);
        values.emplace_back(value);
    }
    JsonObject doc;
    doc["schemaVersion"] = p.schemaVersion;
    doc["visitedApps"] = toArray(p.visitedApps);
    doc["milestones"] = toArray(p.milestones);
    doc["unlockedRewardIDs"] = toArray(p.unlockedRewardIDs);
    doc["sharedBlueprintCount"] = p.sharedBlueprintCount;
    doc["voiceCommandsExecuted"] = p.voiceCommandsExecuted;
    doc["metricKeys"] = std::move(keys);
    doc["metricVals"] = std::move(values);
    return writeCanonicalJson(doc);
}

std::string KorvanaStudioProfile::canonicalSHA256() const
{
    const auto bytes = canonicalStudioProfileJson(*this);
    return bytes ? sha256Hex(*bytes) : std::string();
}

}  // namespace korvana
