// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/korvana_cloud_workspace_sync.h"

#include "share/share_codec.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"

#include <chrono>

namespace korvana {

namespace {

double nowEpochSec()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<UniversalWorkspaceLedger> readLedger(const KorvanaKeyValueStore& store, const std::string& key)
{
    const std::optional<std::string> bytes = store.data(key);
    return bytes ? UniversalWorkspaceLedger::fromJSON(*bytes) : std::nullopt;
}

}  // namespace

KorvanaCloudWorkspaceSync::KorvanaCloudWorkspaceSync(KorvanaAppID appID)
    : KorvanaCloudWorkspaceSync(appID, KorvanaLocalDefaultsStore::shared(), KorvanaCloudFolderStore::shared())
{
}

KorvanaCloudWorkspaceSync::KorvanaCloudWorkspaceSync(KorvanaAppID appID, KorvanaKeyValueStore& local,
                                                     KorvanaKeyValueStore& cloud)
    : m_appID(appID)
    , m_key(storageKey(appID))
    , m_local(local)
    , m_cloud(cloud)
    , m_ledger(load(m_key, rawValue(appID), local, cloud))
{
}

std::string KorvanaCloudWorkspaceSync::storageKey(KorvanaAppID appID)
{
    return "com.korvana.workspace_crdt." + std::string(rawValue(appID));
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::load(const std::string& key, std::string_view rawAppID,
                                                         const KorvanaKeyValueStore& local,
                                                         const KorvanaKeyValueStore& cloud)
{
    const std::optional<UniversalWorkspaceLedger> localCopy = readLedger(local, key);
    const std::optional<UniversalWorkspaceLedger> cloudCopy = readLedger(cloud, key);
    if (localCopy && cloudCopy)
        return UniversalWorkspaceLedger::mergeCRDT(*localCopy, *cloudCopy);
    if (localCopy)
        return *localCopy;
    if (cloudCopy)
        return *cloudCopy;
    return UniversalWorkspaceLedger{std::string(rawAppID), nowEpochSec(), {}, {}, {}};
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::currentLedger() const
{
    std::lock_guard lock(m_lock);
    return m_ledger;
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::incomingLedger() const
{
    return UniversalWorkspaceLedger{std::string(rawValue(m_appID)), nowEpochSec(), {}, {}, {}};
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::saveBlueprint(std::string_view id,
                                                                  const Korvana3DBlueprint& blueprint)
{
    const BlueprintSharePackage package = KorvanaUGCShareCodec::encode(blueprint);
    if (!package.isValid)
        return currentLedger();
    UniversalWorkspaceLedger incoming = incomingLedger();
    incoming.savedBlueprintsByID.emplace(std::string(id), package.shareCode);
    return mergeAndPersist(incoming);
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::recordHighScore(std::string_view key, std::int64_t value)
{
    UniversalWorkspaceLedger incoming = incomingLedger();
    incoming.highScores.emplace(std::string(key), value);
    return mergeAndPersist(incoming);
}

UniversalWorkspaceLedger KorvanaCloudWorkspaceSync::mergeAndPersist(const UniversalWorkspaceLedger& incoming)
{
    std::lock_guard order(m_writeOrder);
    UniversalWorkspaceLedger merged;
    {
        std::lock_guard lock(m_lock);
        m_ledger = UniversalWorkspaceLedger::mergeCRDT(m_ledger, incoming);
        merged = m_ledger;
    }
    if (!merged.toJSON())
        return merged;
    // Another app instance may have saved since this one loaded. Each store's copy is read,
    // merged with ours and written back as one step no other writer can come between, so
    // neither instance's saves overwrite the other's. The change may run again later (a store
    // that retries), so it keeps nothing but its own copy of our ledger.
    const KorvanaKeyValueStore::Change mergeOurs = [ours = merged](const std::optional<std::string>& stored) {
        const std::optional<UniversalWorkspaceLedger> theirs =
            stored ? UniversalWorkspaceLedger::fromJSON(*stored) : std::nullopt;
        std::optional<std::string> bytes =
            (theirs ? UniversalWorkspaceLedger::mergeCRDT(*theirs, ours) : ours).toJSON();
        return bytes ? bytes : stored;
    };
    m_local.update(m_key, mergeOurs);
    m_cloud.update(m_key, mergeOurs);
    m_cloud.synchronize();
    // What the other instances saved comes back with the stored copies.
    std::lock_guard lock(m_lock);
    for (const KorvanaKeyValueStore* store : {&m_local, &m_cloud}) {
        if (const std::optional<UniversalWorkspaceLedger> copy = readLedger(*store, m_key))
            m_ledger = UniversalWorkspaceLedger::mergeCRDT(m_ledger, *copy);
    }
    return m_ledger;
}

}  // namespace korvana
