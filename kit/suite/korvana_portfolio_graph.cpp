// SPDX-License-Identifier: GPL-3.0-or-later
#include "suite/korvana_portfolio_graph.h"

#include "store/local_defaults_store.h"
#include "store/store_settings.h"

#include <QCoreApplication>

#include <cmath>

namespace korvana {

namespace {

std::optional<KorvanaStudioProfile> readProfile(const KorvanaKeyValueStore& store)
{
    const auto bytes = store.data(kStudioProfileKey);
    return bytes ? decodeStudioProfile(*bytes) : std::nullopt;
}

KorvanaStudioProfile delta(KorvanaAppID app)
{
    KorvanaStudioProfile d = KorvanaStudioProfile::empty(currentEpochSeconds());
    d.visitedApps.insert(std::string(rawValue(app)));
    return d;
}

}  // namespace

KorvanaPortfolioGraph::KorvanaPortfolioGraph(KorvanaKeyValueStore& local, KorvanaCloudFolderStore& cloud,
                                             std::optional<KorvanaStudioProfile> initialProfile, QObject* parent)
    : QObject(parent), m_local(local), m_cloud(cloud)
{
    m_cached = initialProfile ? std::move(*initialProfile) : loadMerged();
    // The graph is the connection's context: the connection ends when the graph does, and a
    // change reported on another thread is handled on the graph's own.
    connect(&m_cloud, &KorvanaCloudFolderStore::changedExternally, this, &KorvanaPortfolioGraph::onCloudChanged);
}

KorvanaPortfolioGraph& KorvanaPortfolioGraph::shared()
{
    static KorvanaPortfolioGraph* graph = [] {
        auto* g = new KorvanaPortfolioGraph(KorvanaLocalDefaultsStore::shared(), KorvanaCloudFolderStore::shared());
        // Outside changes are handled on the main thread, wherever the graph was first asked for.
        if (QCoreApplication* app = QCoreApplication::instance())
            g->moveToThread(app->thread());
        return g;
    }();
    return *graph;
}

KorvanaStudioProfile KorvanaPortfolioGraph::currentProfile() const
{
    std::lock_guard guard(m_lock);
    return m_cached;
}

KorvanaStudioProfile KorvanaPortfolioGraph::loadMerged() const
{
    const auto local = readProfile(m_local);
    const auto cloud = readProfile(m_cloud);
    if (local && cloud)
        return local->mergeCRDT(*cloud);
    if (local)
        return *local;
    if (cloud)
        return *cloud;
    return KorvanaStudioProfile::empty(currentEpochSeconds());
}

KorvanaStudioProfile KorvanaPortfolioGraph::mergedLocked(const KorvanaStudioProfile& incoming) const
{
    KorvanaStudioProfile merged = m_cached.mergeCRDT(incoming);
    // Unlocks are remembered even if what caused them were to go away.
    for (const auto& reward : korvana::buildRewards(merged))
        if (reward.isUnlocked)
            merged.unlockedRewardIDs.insert(reward.id);
    return merged;
}

KorvanaStudioProfile KorvanaPortfolioGraph::mergeAndSave(const KorvanaStudioProfile& incoming)
{
    KorvanaStudioProfile merged;
    {
        std::lock_guard guard(m_lock);
        merged = mergedLocked(incoming);
        m_cached = merged;
    }
    save();
    return merged;
}

void KorvanaPortfolioGraph::save()
{
    std::lock_guard saving(m_saveLock);
    // Whatever is cached now includes every merge finished so far.
    const auto bytes = encodeStudioProfile(currentProfile());
    if (!bytes)
        return;  // stays in memory
    m_local.setData(kStudioProfileKey, *bytes);
    m_cloud.setData(kStudioProfileKey, *bytes);
    m_cloud.synchronize();
}

KorvanaStudioProfile KorvanaPortfolioGraph::syncFromCloud()
{
    return mergeAndSave(loadMerged());
}

void KorvanaPortfolioGraph::onCloudChanged(const QStringList& keys)
{
    if (!keys.isEmpty() && !keys.contains(QString::fromUtf8(kStudioProfileKey.data(), kStudioProfileKey.size())))
        return;
    // Another device wrote. Merge its copy in, but write back only when there is something to
    // tell: when our copy grew, when the cloud copy lacks something we hold, or when it is gone.
    // Writing back every time would have two devices answer each other's writes for ever, and
    // a copy that does not decode may still be arriving: replacing it would lose it.
    const auto cloudBytes = m_cloud.data(kStudioProfileKey);
    const auto cloud = cloudBytes ? decodeStudioProfile(*cloudBytes) : std::nullopt;
    const auto local = readProfile(m_local);
    KorvanaStudioProfile incoming = KorvanaStudioProfile::empty(0.0);
    if (local)
        incoming = incoming.mergeCRDT(*local);
    if (cloud)
        incoming = incoming.mergeCRDT(*cloud);
    bool grew;
    KorvanaStudioProfile merged;
    {
        std::lock_guard guard(m_lock);
        merged = mergedLocked(incoming);
        grew = merged != m_cached;
        m_cached = merged;
    }
    if (grew || !cloudBytes || (cloud && *cloud != merged))
        save();
}

PortfolioGraphSnapshot KorvanaPortfolioGraph::recordVisit(KorvanaAppID app, std::optional<std::string> milestone,
                                                          std::optional<std::string> metricKey,
                                                          std::optional<double> metricValue)
{
    KorvanaStudioProfile d = delta(app);
    if (milestone)
        d.milestones.insert(*milestone);
    // A value that is not a finite number could never be written again: the whole profile
    // would stay unsaved from then on. Such a metric is not recorded.
    if (metricKey && metricValue && std::isfinite(*metricValue))
        d.bestMetrics[*metricKey] = *metricValue;
    return evaluate(mergeAndSave(d), app);
}

PortfolioGraphSnapshot KorvanaPortfolioGraph::recordCounted(KorvanaAppID app, std::string_view milestone,
                                                            std::int64_t KorvanaStudioProfile::*counter)
{
    std::int64_t n;
    {
        std::lock_guard guard(m_lock);
        n = m_cached.*counter;
    }
    KorvanaStudioProfile d = delta(app);
    d.milestones.insert(std::string(milestone));
    d.*counter = n + 1;
    return evaluate(mergeAndSave(d), app);
}

PortfolioGraphSnapshot KorvanaPortfolioGraph::recordBlueprintShared(KorvanaAppID app)
{
    return recordCounted(app, kMilestoneSharedFirstBlueprint, &KorvanaStudioProfile::sharedBlueprintCount);
}

PortfolioGraphSnapshot KorvanaPortfolioGraph::recordVoiceCommand(KorvanaAppID app)
{
    return recordCounted(app, kMilestoneUsedHandsfreeVoice, &KorvanaStudioProfile::voiceCommandsExecuted);
}

PortfolioGraphSnapshot KorvanaPortfolioGraph::evaluate(const KorvanaStudioProfile& profile,
                                                       KorvanaAppID currentApp) const
{
    return evaluatePortfolio(profile, currentApp, settingValue(KorvanaSetting::appStoreHost, m_local));
}

std::vector<CrossAppReward> KorvanaPortfolioGraph::buildRewards(const KorvanaStudioProfile& profile)
{
    return korvana::buildRewards(profile);
}

}  // namespace korvana
