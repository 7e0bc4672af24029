// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaCloudWorkspaceSync: owns one product's workspace ledger. At construction it reads the
// ledger from the local defaults and from the cloud store (unreadable copies count as absent)
// and merges the two; every change is merged into that ledger under a lock and then merged, as
// canonical JSON, into the copy each store holds under "com.korvana.workspace_crdt." + the
// product's raw value, in one step per store that no other writer (another app instance
// included) can come between. A store that cannot take its step now (another instance holds
// it) keeps the merge and makes it later against what it holds then; the change returns at
// once all the same, with a ledger that already holds it. It does not watch the stores
// otherwise: what other writers saved arrives with the next change, or by constructing a new one.
//
//   korvana::KorvanaCloudWorkspaceSync sync(korvana::KorvanaAppID::sonvaraPro);   // shared stores
//   sync.saveBlueprint("theater_latest", room);      // stored as a share code, if it is valid
//   sync.recordHighScore("laps", 80);                // a lower score never replaces a higher one
//
//   korvana::KorvanaCloudWorkspaceSync scratch(korvana::KorvanaAppID::sonvaraPro, local, cloud);  // tests
#pragma once

#include "blueprint/korvana_3d_blueprint.h"
#include "ledger/universal_workspace_ledger.h"
#include "store/key_value_store.h"
#include "suite/korvana_app_id.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace korvana {

class KorvanaCloudWorkspaceSync {
public:
    // Uses KorvanaLocalDefaultsStore::shared() and KorvanaCloudFolderStore::shared().
    explicit KorvanaCloudWorkspaceSync(KorvanaAppID appID);
    // Uses the given stores, which must outlive this object.
    KorvanaCloudWorkspaceSync(KorvanaAppID appID, KorvanaKeyValueStore& local, KorvanaKeyValueStore& cloud);
    KorvanaCloudWorkspaceSync(const KorvanaCloudWorkspaceSync&) = delete;
    KorvanaCloudWorkspaceSync& operator=(const KorvanaCloudWorkspaceSync&) = delete;

    // "com.korvana.workspace_crdt." + rawValue(appID)
    static std::string storageKey(KorvanaAppID appID);

    KorvanaAppID appID() const { return m_appID; }
    const std::string& key() const { return m_key; }

    // A copy of the ledger as merged so far.
    UniversalWorkspaceLedger currentLedger() const;
    // Stores the blueprint's share code under id. A blueprint the share codec does not accept
    // (empty title, too many nodes, far-away nodes, too large) is not stored; the ledger is
    // returned unchanged.
    UniversalWorkspaceLedger saveBlueprint(std::string_view id, const Korvana3DBlueprint& blueprint);
    // Offers a score; the ledger keeps the larger of it and the one it holds.
    UniversalWorkspaceLedger recordHighScore(std::string_view key, std::int64_t value);

private:
    UniversalWorkspaceLedger mergeAndPersist(const UniversalWorkspaceLedger& incoming);
    UniversalWorkspaceLedger incomingLedger() const;  // this product, stamped now, empty maps
    static UniversalWorkspaceLedger load(const std::string& key, std::string_view rawAppID,
                                         const KorvanaKeyValueStore& local, const KorvanaKeyValueStore& cloud);

    const KorvanaAppID m_appID;
    const std::string m_key;
    KorvanaKeyValueStore& m_local;
    KorvanaKeyValueStore& m_cloud;
    mutable std::mutex m_lock;  // guards m_ledger
    UniversalWorkspaceLedger m_ledger;
    // Held across merge and write, so the stores receive the merges in the order they were
    // made and an older merge never overwrites a newer one.
    std::mutex m_writeOrder;
};

}  // namespace korvana
