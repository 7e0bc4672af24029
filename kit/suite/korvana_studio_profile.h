// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaStudioProfile: the reward profile shared by every product of the suite on one account:
// which products were opened, which milestones reached, which rewards unlocked, two activity
// counters and best metric values. Copies written by different devices and products merge
// without conflicts (mergeCRDT: sets unite, counters and times take the maximum), in any order
// and any number of times. It is stored as compact JSON with sorted keys.
//
//   KorvanaStudioProfile a = KorvanaStudioProfile::empty(now);
//   a.visitedApps.insert("com.korvana.sonvarapro");
//   auto merged = a.mergeCRDT(cloudCopy);
//   auto bytes = korvana::encodeStudioProfile(merged);       // stored under kStudioProfileKey
//   merged.canonicalSHA256();                                 // same on every device
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace korvana {

// The key of the profile in the local defaults store and in the cloud store.
inline constexpr std::string_view kStudioProfileKey = "com.korvana.studio_portfolio_graph_crdt_v2";
inline constexpr std::int64_t kStudioProfileSchemaVersion = 2;

// Milestone keys this application records.
inline constexpr std::string_view kMilestoneUsedHandsfreeVoice = "used_handsfree_voice";
inline constexpr std::string_view kMilestoneSharedFirstBlueprint = "shared_first_blueprint";

struct KorvanaStudioProfile {
    std::int64_t schemaVersion = kStudioProfileSchemaVersion;
    double updatedEpochSec = 0.0;               // seconds since 1970-01-01 UTC of the latest change
    std::set<std::string> visitedApps;          // raw values of products the user opened
    std::set<std::string> milestones;
    std::set<std::string> unlockedRewardIDs;
    std::int64_t sharedBlueprintCount = 0;
    std::int64_t voiceCommandsExecuted = 0;
    std::map<std::string, double> bestMetrics;  // best value per metric key

    bool operator==(const KorvanaStudioProfile&) const = default;

    // Schema version 2, the given time, everything else empty or 0.
    static KorvanaStudioProfile empty(double updatedEpochSec);

    // Field by field: maxima for the version, time and counters, unions for the sets, per-key
    // maxima for the metrics. Commutative, associative and idempotent.
    KorvanaStudioProfile mergeCRDT(const KorvanaStudioProfile& other) const;

    // SHA-256 (64 lower-case hex digits) of the canonical form; empty when it cannot be
    // written. The time of the latest change is not part of it.
    std::string canonicalSHA256() const;
};

// Compact JSON with sorted keys; sets as arrays, the metrics as an object. Nothing when a value
// cannot be written (a metric that is not a finite number).
std::optional<std::string> encodeStudioProfile(const KorvanaStudioProfile& profile);
// All eight keys are required and must have their types; anything else gives nothing.
std::optional<KorvanaStudioProfile> decodeStudioProfile(std::string_view bytes);
// The canonical form hashed by canonicalSHA256: the fields without the time, sets as sorted
// arrays, the metrics as parallel arrays metricKeys / metricVals.
std::optional<std::string> canonicalStudioProfileJson(const KorvanaStudioProfile& profile);

// Seconds since 1970-01-01 UTC, now.
double currentEpochSeconds();

}  // namespace korvana
