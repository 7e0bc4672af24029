// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaPortfolioGraph: keeps the suite's reward profile in memory, records visits, voice
// commands and shared blueprints in it, and writes it (compact sorted-key JSON) to both the
// local defaults store and the cloud store after every change. Copies from other devices and
// products are merged in when the cloud store reports an outside change. Safe to call from any
// thread: one mutex guards the cached profile, and storage is written outside it.
//
//   auto& graph = korvana::KorvanaPortfolioGraph::shared();
//   graph.recordVoiceCommand(KorvanaAppID::sonvaraPro);   // +1 command, "used_handsfree_voice"
//   auto snap = graph.recordVisit(KorvanaAppID::sonvaraPro);
//   snap.unlockedCount;
#pragma once

#include "store/cloud_folder_store.h"
#include "store/key_value_store.h"
#include "suite/cross_app_reward.h"
#include "suite/korvana_app_id.h"
#include "suite/korvana_studio_profile.h"

#include <QObject>

#include <mutex>
#include <optional>
#include <string>

namespace korvana {

class KorvanaPortfolioGraph final : public QObject {
    Q_OBJECT

public:
    // Without an initial profile the graph starts from loadMerged(). It then follows the cloud
    // store's outside changes for as long as it exists. Both stores must outlive the graph.
    KorvanaPortfolioGraph(KorvanaKeyValueStore& local, KorvanaCloudFolderStore& cloud,
                          std::optional<KorvanaStudioProfile> initialProfile = std::nullopt,
                          QObject* parent = nullptr);

    // The process-wide graph over the shared local defaults and cloud folder stores, created on
    // first use and alive until exit.
    static KorvanaPortfolioGraph& shared();

    KorvanaStudioProfile currentProfile() const;

    // The local copy merged with the cloud copy; copies that are absent or do not decode are
    // left out; with neither, an empty profile stamped now.
    KorvanaStudioProfile loadMerged() const;
    // Merges the incoming profile into the cached one, remembers every reward the result
    // unlocks, and writes it to both stores. Returns the merged profile.
    KorvanaStudioProfile mergeAndSave(const KorvanaStudioProfile& incoming);
    // mergeAndSave(loadMerged()).
    KorvanaStudioProfile syncFromCloud();

    PortfolioGraphSnapshot recordVisit(KorvanaAppID app, std::optional<std::string> milestone = std::nullopt,
                                       std::optional<std::string> metricKey = std::nullopt,
                                       std::optional<double> metricValue = std::nullopt);
    PortfolioGraphSnapshot recordBlueprintShared(KorvanaAppID app);
    PortfolioGraphSnapshot recordVoiceCommand(KorvanaAppID app);

    // Pure; product pages use the app store host setting of the local store.
    PortfolioGraphSnapshot evaluate(const KorvanaStudioProfile& profile, KorvanaAppID currentApp) const;
    static std::vector<CrossAppReward> buildRewards(const KorvanaStudioProfile& profile);

private:
    void onCloudChanged(const QStringList& keys);
    // One more of `counter` (read from the cached profile) and `milestone`, for `app`.
    PortfolioGraphSnapshot recordCounted(KorvanaAppID app, std::string_view milestone,
                                         std::int64_t KorvanaStudioProfile::*counter);
    // m_cached merged with incoming, plus the ids of the rewards the result unlocks.
    KorvanaStudioProfile mergedLocked(const KorvanaStudioProfile& incoming) const;
    void save();

    KorvanaKeyValueStore& m_local;
    KorvanaCloudFolderStore& m_cloud;
    mutable std::mutex m_lock;  // guards m_cached
    KorvanaStudioProfile m_cached;
    // Serialises writes so that the stores always end with the newest cached profile, never
    // with an older merge that happened to finish writing last.
    std::mutex m_saveLock;
};

}  // namespace korvana
