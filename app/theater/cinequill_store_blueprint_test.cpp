// SPDX-License-Identifier: GPL-3.0-or-later
#include "theater/cinequill_store.h"

#include "core/testing/folder_lock_holder.h"
#include "core/testing/qt_application.h"
#include "ledger/korvana_cloud_workspace_sync.h"
#include "share/share_codec.h"
#include "store/cloud_folder_store.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>
#include <memory>
#include <vector>

namespace cinequill {
namespace {

using korvana::Korvana3DBlueprint;

// A snapshot of the six values a room can be set to. throwRatio is included so that tests can
// check that applying a document leaves it as it was.
struct Room {
    double screen, seat, throwRatio;
    bool blackout, recliners, atmos;
};

// Sets each of the six values through the store's public setters, so a fresh store can be put into
// a known room before a document is made from it or applied to it.
void setRoom(CinequillStore& store, const Room& room)
{
    store.setScreenDiagonalInches(room.screen);
    store.setSeatingDistanceFt(room.seat);
    store.setThrowRatio(room.throwRatio);
    store.setBlackoutMode(room.blackout);
    store.setReclinersExtended(room.recliners);
    store.setShowAtmosCones(room.atmos);
}

// Reads the values back in the same field order as Room, so the result can be compared directly
// with an expected room.
Room roomOf(const CinequillStore& store)
{
    return {store.screenDiagonalInches(), store.seatingDistanceFt(), store.throwRatio(),
            store.blackoutMode(), store.reclinersExtended(), store.showAtmosCones()};
}

// Compares doubles exactly. A setter should keep the value it was given, and the clamps produce
// the exact constants 100, 165, 8 and 18, so no tolerance is needed.
bool operator==(const Room& a, const Room& b)
{
    return a.screen == b.screen && a.seat == b.seat && a.throwRatio == b.throwRatio && a.blackout == b.blackout
        && a.recliners == b.recliners && a.atmos == b.atmos;
}

// Spies on every signal of the store, to prove an operation notified nobody.
std::vector<std::unique_ptr<QSignalSpy>> spyOnAll(CinequillStore& store)
{
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject* meta = store.metaObject();
    // Starting at methodOffset limits the spies to signals declared by the store's own class and
    // leaves out those it inherits.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(&store, meta->method(i)));
    }
    return spies;
}

int emissions(const std::vector<std::unique_ptr<QSignalSpy>>& spies)
{
    int total = 0;
    for (const auto& spy : spies)
        total += static_cast<int>(spy->count());
    return total;
}

// Makes the blueprint and waits until its save has been written; the limit only ends a test
// whose save never comes back.
Korvana3DBlueprint makeAndSave(CinequillStore& store)
{
    // The spy must exist before makeBlueprint runs. blueprintSaved is queued onto the
    // application's thread, so qWaitFor has to run the event loop before the signal is delivered
    // and counted.
    QSignalSpy saved(&store, &CinequillStore::blueprintSaved);
    Korvana3DBlueprint doc = store.makeBlueprint();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 120000));
    return doc;
}

korvana::UniversalWorkspaceLedger storedLedger(const korvana::KorvanaKeyValueStore& store)
{
    const std::string key = korvana::KorvanaCloudWorkspaceSync::storageKey(korvana::KorvanaAppID::sonvaraPro);
    // A missing key reads as an empty string, and an unparsable one becomes an empty ledger.
    // Either way, the caller's count() check fails instead of crashing.
    return korvana::UniversalWorkspaceLedger::fromJSON(store.data(key).value_or("")).value_or(korvana::UniversalWorkspaceLedger{});
}

// All the document checks that save live in this one test: the workspace ledger is shared by
// every test process of this binary.
TEST(CinequillStoreBlueprint, MakeDescribesTheRoomAndSavesItAsTheLatestTheater)
{
    // Saving only notifies when a QCoreApplication exists. Without one, blueprintSaved would never
    // come, and makeAndSave would wait out its full limit.
    korvana::testing::qtApplication();
    // Each title cuts the diagonal toward zero, so 137.5 gives 137 and 100.999 gives 100. The
    // preset is "blackout" exactly when blackout is on.
    const struct {
        Room room;
        const char* title;
        const char* preset;
    } cases[] = {
        {{135, 13.5, 1.38, false, true, true}, "Cinequill 135\" \xC2\xB7 7.1.4 Atmos", "ambient"},
        {{137.5, 12, 1.38, true, false, false}, "Cinequill 137\" \xC2\xB7 7.1.4 Atmos", "blackout"},
        {{165, 18, 0.9, true, true, false}, "Cinequill 165\" \xC2\xB7 7.1.4 Atmos", "blackout"},
        {{100.999, 8, 2.0, false, false, true}, "Cinequill 100\" \xC2\xB7 7.1.4 Atmos", "ambient"},
    };
    const std::string key = korvana::KorvanaCloudWorkspaceSync::storageKey(korvana::KorvanaAppID::sonvaraPro);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A new store for each case, so that no state is carried over from the previous case.
        CinequillStore store;
        setRoom(store, c.room);
        // Making a blueprint is not an operation the banner reports, so the banner must come out
        // unchanged.
        const QString bannerBefore = store.statusBanner();
        const Korvana3DBlueprint doc = makeAndSave(store);
        // Compares the whole document, including schema version 1, the roomLayout kind and the
        // empty node list, not just the values.
        EXPECT_EQ(doc, Korvana3DBlueprint(1, korvana::BlueprintSceneKind::roomLayout, c.title, c.preset,
                                          {{"screenIn", c.room.screen}, {"seatFt", c.room.seat},
                                           {"throw", c.room.throwRatio}},
                                          {{"blackout", c.room.blackout}, {"recliners", c.room.recliners},
                                           {"atmos", c.room.atmos}},
                                          {}));
        EXPECT_EQ(store.statusBanner(), bannerBefore);

        // Both stored copies hold a code that decodes back to the very document.
        const korvana::UniversalWorkspaceLedger ledger =
            korvana::KorvanaCloudWorkspaceSync(korvana::KorvanaAppID::sonvaraPro).currentLedger();
        ASSERT_TRUE(ledger.savedBlueprintsByID.count("theater_latest"));
        EXPECT_EQ(korvana::KorvanaUGCShareCodec::decode(ledger.savedBlueprintsByID.at("theater_latest")), doc);
        // The cast gives both pointers a common type, so that the braced list can form one
        // initializer_list.
        for (korvana::KorvanaKeyValueStore* kv :
             {static_cast<korvana::KorvanaKeyValueStore*>(&korvana::KorvanaLocalDefaultsStore::shared()),
              static_cast<korvana::KorvanaKeyValueStore*>(&korvana::KorvanaCloudFolderStore::shared())}) {
            const auto stored = korvana::UniversalWorkspaceLedger::fromJSON(kv->data(key).value_or(""));
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(korvana::KorvanaUGCShareCodec::decode(stored->savedBlueprintsByID.at("theater_latest")), doc);
        }

        // Applying what was just described changes nothing and notifies nobody.
        const auto spies = spyOnAll(store);
        // Every case keeps the screen within 100 to 165 and the seat within 8 to 18, so the clamps
        // return the same values. The throw is not read back, and equal assignments send no
        // signal.
        store.applyBlueprint(doc);
        EXPECT_EQ(roomOf(store), c.room);
        EXPECT_EQ(emissions(spies), 0);
    }

    // Key order in the expected JSON is alphabetical at each level, and the title's quote mark is
    // escaped within the string.
    CinequillStore example;
    setRoom(example, {135, 13.5, 1.38, false, true, true});
    EXPECT_EQ(korvana::blueprintToJSON(makeAndSave(example)),
              R"({"flags":{"atmos":true,"blackout":false,"recliners":true},"kind":"roomLayout","nodes":[],)"
              R"("parameters":{"screenIn":135,"seatFt":13.5,"throw":1.38},"presetID":"ambient","schemaVersion":1,)"
              "\"title\":\"Cinequill 135\\\" \xC2\xB7 7.1.4 Atmos\"}");
}

// Another app instance holds the cloud folder's lock: making the blueprint on the UI thread
// does not wait for it, and the room reaches the cloud folder once the lock is free.
TEST(CinequillStoreBlueprint, SaveDoesNotHoldUpTheUiWhileTheCloudFolderIsLocked)
{
    korvana::testing::qtApplication();
    auto& cloud = korvana::KorvanaCloudFolderStore::shared();
    CinequillStore store;
    setRoom(store, {142, 14, 1.2, true, false, true});
    QSignalSpy saved(&store, &CinequillStore::blueprintSaved);
    std::optional<Korvana3DBlueprint> doc;
    {
        // Holds the cloud folder's lock until the end of this block, standing in for a second
        // running instance.
        korvana::testing::FolderLockHolder otherInstance(cloud.folder());
        ASSERT_TRUE(otherInstance.locked());
        doc = store.makeBlueprint();  // returns with the lock still held
    }
    // The save finishes on the background thread only after the block has released the lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 120000));
    // The cloud folder store may have put the write off for later, so wait for it to land before
    // reading the file.
    ASSERT_TRUE(cloud.waitForPendingChanges(std::chrono::minutes(2)));
    const korvana::KorvanaCloudFolderStore reader(cloud.folder());  // reads the folder's file
    const auto ledger = storedLedger(reader);
    ASSERT_TRUE(ledger.savedBlueprintsByID.count("theater_latest"));
    EXPECT_EQ(korvana::KorvanaUGCShareCodec::decode(ledger.savedBlueprintsByID.at("theater_latest")), *doc);
    // The local defaults copy and the cloud copy must hold the same code.
    EXPECT_EQ(storedLedger(korvana::KorvanaLocalDefaultsStore::shared()).savedBlueprintsByID.at("theater_latest"),
              ledger.savedBlueprintsByID.at("theater_latest"));
}

TEST(CinequillStoreBlueprint, ApplyTakesClampedValuesAndLeavesTheRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // All flags start on and both values start inside their ranges, so any change a case makes is
    // visible.
    const Room start{120, 12, 1.38, true, true, true};
    const struct {
        const char* name;
        Korvana3DBlueprint::Parameters parameters;
        Korvana3DBlueprint::Flags flags;
        Room expected;
    } cases[] = {
        {"nothing to take", {}, {}, start},
        {"screen above range", {{"screenIn", 200}}, {}, {165, 12, 1.38, true, true, true}},
        {"screen below range", {{"screenIn", 50}}, {}, {100, 12, 1.38, true, true, true}},
        {"screen within range", {{"screenIn", 137.5}}, {}, {137.5, 12, 1.38, true, true, true}},
        {"seat below range", {{"seatFt", 3}}, {}, {120, 8, 1.38, true, true, true}},
        {"seat above range", {{"seatFt", 25}}, {}, {120, 18, 1.38, true, true, true}},
        {"infinite values clamp", {{"screenIn", inf}, {"seatFt", -inf}}, {}, {165, 8, 1.38, true, true, true}},
        {"not-a-number is ignored", {{"screenIn", nan}, {"seatFt", nan}}, {}, start},
        {"throw is not read back", {{"throw", 2.5}}, {}, start},
        {"foreign keys are ignored", {{"ScreenIn", 150}, {"width", 9}}, {{"Blackout", false}, {"lights", true}}, start},
        {"flags", {}, {{"blackout", false}, {"recliners", false}, {"atmos", false}},
         {120, 12, 1.38, false, false, false}},
        {"one flag", {}, {{"atmos", false}}, {120, 12, 1.38, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CinequillStore store;
        setRoom(store, start);
        const QString banner = store.statusBanner();
        // The spring must stay the same even when the recliners flag is turned off. Applying a
        // document only sets the flag.
        const korvana::HydraulicDoorSpring spring = store.reclinerSpring();
        const auto spies = spyOnAll(store);
        // kind, title, preset, nodes and version play no part.
        store.applyBlueprint(Korvana3DBlueprint(7, korvana::BlueprintSceneKind::golfHole, "", "blackout",
                                                c.parameters, c.flags,
                                                {korvana::BlueprintPlacedNode{"seat", 1, 2, 3, 4, 5}}));
        EXPECT_EQ(roomOf(store), c.expected);
        EXPECT_EQ(store.statusBanner(), banner);
        EXPECT_EQ(store.reclinerSpring(), spring);
        // Signals are checked only where nothing should change. A case that changes a value is
        // expected to send that value's signal.
        if (c.expected == start) {
            EXPECT_EQ(emissions(spies), 0);
        }
    }
}

}  // namespace
}  // namespace cinequill
