// SPDX-License-Identifier: GPL-3.0-or-later
#include "ledger/universal_workspace_ledger.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvana {
namespace {

using Ledger = UniversalWorkspaceLedger;

TEST(UniversalWorkspaceLedger, MergeByStampKeepsEveryKeyAndRaisesScores)
{
    const struct {
        const char* name;
        Ledger a, b, expected;
    } cases[] = {
        {"held copy newer by a second keeps its value",
         {"app", 101, {{"x", "A"}}, {}, {{"p", "a"}}}, {"app", 100, {{"x", "B"}}, {}, {{"p", "b"}}},
         {"app", 101, {{"x", "A"}}, {}, {{"p", "a"}}}},
        {"equal stamps go to the incoming copy",
         {"app", 100, {{"x", "A"}}, {}, {{"p", "a"}}}, {"app", 100, {{"x", "B"}}, {}, {{"p", "b"}}},
         {"app", 100, {{"x", "B"}}, {}, {{"p", "b"}}}},
        {"newer incoming copy replaces",
         {"app", 100, {{"x", "A"}}, {}, {}}, {"app", 100.5, {{"x", "B"}}, {}, {}},
         {"app", 100.5, {{"x", "B"}}, {}, {}}},
        {"keys of either side alone always survive, whichever is newer",
         {"app", 200, {{"a", "A"}}, {}, {{"pa", "1"}}}, {"app", 100, {{"b", "B"}}, {}, {{"pb", "2"}}},
         {"app", 200, {{"a", "A"}, {"b", "B"}}, {}, {{"pa", "1"}, {"pb", "2"}}}},
        {"scores keep the maximum, also against a newer copy; new keys take any value",
         {"app", 200, {}, {{"lower", 80}, {"higher", 80}}, {}},
         {"app", 100, {}, {{"lower", 50}, {"higher", 90}, {"new", -7}}, {}},
         {"app", 200, {}, {{"lower", 80}, {"higher", 90}, {"new", -7}}, {}}},
        {"the owner comes from the held copy",
         {"mine", 1, {}, {}, {}}, {"theirs", 2, {}, {}, {}}, {"mine", 2, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ledger::mergeCRDT(c.a, c.b), c.expected) << c.name;
        EXPECT_EQ(Ledger::mergeCRDT(c.a, c.a), c.a) << c.name;
    }
}

TEST(UniversalWorkspaceLedger, StoredFormIsCanonicalAndReadsBack)
{
    Ledger ledger{"com.korvana.sonvarapro", 1765920000.25, {}, {}, {}};
    ledger.savedBlueprintsByID["theater_latest"] = "KV3D-0A1B2C3D-abc_-";
    ledger.highScores["laps"] = 80;
    ledger.highScores["best"] = -3;
    ledger.preferences["unit"] = "ft";
    const std::string expected =
        R"({"appID":"com.korvana.sonvarapro","highScores":{"best":-3,"laps":80},"preferences":{"unit":"ft"},)"
        R"("savedBlueprintsByID":{"theater_latest":"KV3D-0A1B2C3D-abc_-"},"updatedEpochSec":1765920000.25})";
    ASSERT_EQ(ledger.toJSON(), expected);
    // Digest cross-checked with Python's hashlib over the same bytes.
    EXPECT_EQ(ledger.canonicalSHA256(), "7a618b95e788c2ed7cb6d4117cce21072d7f44fe1faf43f3450e7a2a33ce5ee7");
    EXPECT_EQ(Ledger::fromJSON(expected), ledger);

    const Ledger fresh{"com.korvana.sonvarapro", 1765920000.123456, {}, {}, {}};
    EXPECT_EQ(fresh.toJSON(),
              R"({"appID":"com.korvana.sonvarapro","highScores":{},"preferences":{},"savedBlueprintsByID":{},"updatedEpochSec":1765920000.123456})");
    EXPECT_EQ(Ledger::fromJSON(*fresh.toJSON()), fresh);

    // Extra members are dropped, white space and member order do not matter.
    EXPECT_EQ(Ledger::fromJSON(R"( { "updatedEpochSec" : 5, "extra": [1], "preferences":{}, "highScores":{},
                                     "savedBlueprintsByID":{}, "appID":"a" } )"),
              (Ledger{"a", 5, {}, {}, {}}));
}

TEST(UniversalWorkspaceLedger, UnreadableStoredFormsGiveNothing)
{
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"highScores":{},"preferences":{}})",
        R"({"appID":"a","savedBlueprintsByID":{},"highScores":{},"preferences":{}})",
        R"({"updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{}})",
        R"({"appID":7,"updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":"1","savedBlueprintsByID":{},"highScores":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1e999,"savedBlueprintsByID":{},"highScores":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{"x":1},"highScores":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":[],"highScores":{},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{"s":1.5},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{"s":"80"},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{"s":9223372036854775808},"preferences":{}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{"p":null}})",
        R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{}} trailing)",
    };
    for (const char* bytes : cases)
        EXPECT_EQ(Ledger::fromJSON(bytes), std::nullopt) << bytes;
    const std::string cut = *Ledger{"a", 1, {{"x", "y"}}, {}, {}}.toJSON();
    for (std::size_t n = 0; n < cut.size(); ++n)
        EXPECT_EQ(Ledger::fromJSON(cut.substr(0, n)), std::nullopt) << n;
}

TEST(UniversalWorkspaceLedger, NonFiniteStampCannotBeWritten)
{
    for (double stamp : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const Ledger ledger{"a", stamp, {}, {}, {}};
        EXPECT_EQ(ledger.toJSON(), std::nullopt);
        EXPECT_EQ(ledger.canonicalSHA256(), "");
    }
}

}  // namespace
}  // namespace korvana
