// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of saving the room into the workspace ledger: the whole save as the theater does it
// (new sync object, load both copies, encode, merge, write SQLite and the cloud folder with
// their flushes to disk), and the in-memory part alone.
#include "core/testing/scratch_directory.h"
#include "ledger/korvana_cloud_workspace_sync.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"

#include <benchmark/benchmark.h>


#include <filesystem>
#include <memory>
#include <string>

namespace {

korvana::Korvana3DBlueprint theaterRoom(double screenIn)
{
    return korvana::Korvana3DBlueprint(1, korvana::BlueprintSceneKind::roomLayout,
                                       "Cinequill 135\" \xC2\xB7 7.1.4 Atmos", "ambient",
                                       {{"screenIn", screenIn}, {"seatFt", 13.5}, {"throw", 1.38}},
                                       {{"atmos", true}, {"blackout", false}, {"recliners", true}}, {});
}

// Stores in a fresh folder under the temporary directory (on a RAM disk the numbers show the
// work without the disk's flush time; point TMPDIR at a real disk to include it).
struct ScratchStores {
    korvana::testing::ScratchDirectory dir{"korvana-ledger-bench"};  // outlives the stores in it
    std::unique_ptr<korvana::KorvanaLocalDefaultsStore> local =
        std::make_unique<korvana::KorvanaLocalDefaultsStore>(dir / "defaults.sqlite3");
    std::unique_ptr<korvana::KorvanaCloudFolderStore> cloud =
        std::make_unique<korvana::KorvanaCloudFolderStore>(dir / "cloud-kv");
};

void BM_LedgerSaveAsTheTheaterDoes(benchmark::State& state)
{
    ScratchStores stores;
    double screen = 100;
    for (auto _ : state) {
        korvana::KorvanaCloudWorkspaceSync sync(korvana::KorvanaAppID::sonvaraPro, *stores.local, *stores.cloud);
        benchmark::DoNotOptimize(sync.saveBlueprint("theater_latest", theaterRoom(screen)));
        screen = screen >= 165 ? 100 : screen + 0.5;
    }
}
BENCHMARK(BM_LedgerSaveAsTheTheaterDoes)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LedgerMergeAndWrite(benchmark::State& state)
{
    korvana::UniversalWorkspaceLedger held{"com.korvana.sonvarapro", 1765920000.5, {}, {}, {}};
    for (int i = 0; i < 8; ++i)
        held.savedBlueprintsByID["slot_" + std::to_string(i)] = "KV3D-0A1B2C3D-" + std::string(300, 'x');
    korvana::UniversalWorkspaceLedger incoming = held;
    incoming.updatedEpochSec += 1;
    for (auto _ : state) {
        const auto merged = korvana::UniversalWorkspaceLedger::mergeCRDT(held, incoming);
        benchmark::DoNotOptimize(merged.toJSON());
    }
}
BENCHMARK(BM_LedgerMergeAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
