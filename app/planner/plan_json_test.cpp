// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/plan_json.h"
#include "planner/positions.h"
#include "planner/report_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cinequill::planner {
namespace {

TEST(PlanJson, EveryKeyIsOptionalAndUnknownKeysAreIgnored)
{
    // "{}" reads as exactly the default Plan, which shows that no key is required.
    const auto empty = readPlanJson("{}");
    ASSERT_TRUE(empty.plan) << empty.error;
    EXPECT_EQ(*empty.plan, Plan{});

    // "paint" and "future" are ignored, and rows given as 3.0 is taken as the whole number 3.
    const auto some = readPlanJson(R"({"schemaVersion":1,"room":{"widthM":5,"paint":"grey"},"future":[1,2],
        "seating":{"rows":3.0,"risersM":[0,0.2]}})");
    ASSERT_TRUE(some.plan) << some.error;
    Plan expected;
    expected.room.widthM = 5;
    expected.seating.rows = 3;
    expected.seating.risersM = {0, 0.2};
    EXPECT_EQ(*some.plan, expected);
}

TEST(PlanJson, WrittenPlansReadBackEqual)
{
    // Values that differ from every default, so a key that was dropped or swapped in writing or
    // reading would show up as a mismatch.
    Plan plan;
    plan.room = {6.5, 4.75, 2.6, 0.31};
    plan.screen.aspect = 2.39;
    plan.projector.lensHeightM = 2.5;
    plan.seating.rows = 3;
    plan.seating.rowPitchM = 1.2;
    plan.seating.risersM = {0, 0.25, 0.5, 0.75};
    plan.seating.primaryRow = 2;
    plan.speakers = {{SpeakerRole::TRR, 3, 4, 2.6}, {SpeakerRole::FL, 0.3, 0, 1.1}};
    const auto text = writePlanJson(plan);
    ASSERT_TRUE(text);
    const auto back = readPlanJson(*text);
    ASSERT_TRUE(back.plan) << back.error;
    EXPECT_EQ(*back.plan, plan);
    // Writing the read-back plan gives identical text, so the written form is stable across a
    // round trip.
    EXPECT_EQ(writePlanJson(*back.plan), text);
    // The default plan's document carries every key.
    const auto doc = nlohmann::json::parse(*writePlanJson(Plan{}));
    // Twelve is the number of PlanSeating fields, so every seating key is present in the document.
    EXPECT_EQ(doc["seating"].size(), 12u);
    EXPECT_EQ(doc["speakers"], nlohmann::json::array());
    EXPECT_EQ(doc["speakerLayout"], "7.1.4");
    EXPECT_EQ(doc["screen"]["acousticallyTransparent"], false);

    // Every layout and both screens, with speakers of the layout's own roles.
    for (const SpeakerLayout layout : kSpeakerLayouts) {
        for (const bool transparent : {false, true}) {
            Plan other;
            other.speakerLayout = layout;
            other.screen.acousticallyTransparent = transparent;
            other.speakers = recommendedLayout(other);
            const auto written = writePlanJson(other);
            ASSERT_TRUE(written);
            const auto read = readPlanJson(*written);
            ASSERT_TRUE(read.plan) << read.error;
            EXPECT_EQ(*read.plan, other) << *written;
        }
    }
}

// A plan written before layouts could be chosen: no speakerLayout, no acousticallyTransparent,
// the eleven speakers of 7.1.4.
TEST(PlanJson, APlanFromBeforeLayoutsReadsAs714WithItsSpeakers)
{
    // KORVANA_SOURCE_DIR must be defined by the build so the fixture can be found from any working
    // directory.
    std::ifstream file(KORVANA_SOURCE_DIR "/app/planner/testdata/plan_corpus/before_layouts.json");
    ASSERT_TRUE(file);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto doc = nlohmann::json::parse(text);
    // These guards make sure the fixture really lacks the newer keys, so the expectations below do
    // test their defaults.
    ASSERT_FALSE(doc.contains("speakerLayout"));
    ASSERT_FALSE(doc["screen"].contains("acousticallyTransparent"));
    const auto read = readPlanJson(text);
    ASSERT_TRUE(read.plan) << read.error;
    EXPECT_EQ(read.plan->speakerLayout, SpeakerLayout::Layout7_1_4);
    EXPECT_FALSE(read.plan->screen.acousticallyTransparent);
    ASSERT_EQ(read.plan->speakers.size(), doc["speakers"].size());
    for (std::size_t i = 0; i < read.plan->speakers.size(); ++i) {
        const auto& s = read.plan->speakers[i];
        EXPECT_EQ(roleName(s.role), doc["speakers"][i]["role"].get<std::string>());
        // Exact equality: reading must keep every digit of the fixture's numbers.
        EXPECT_EQ(s.xM, doc["speakers"][i]["xM"].get<double>());
        EXPECT_EQ(s.yM, doc["speakers"][i]["yM"].get<double>());
        EXPECT_EQ(s.zM, doc["speakers"][i]["zM"].get<double>());
    }
    // Written again it names its layout, and reads back the same plan.
    const auto again = writePlanJson(*read.plan);
    ASSERT_TRUE(again);
    EXPECT_EQ(nlohmann::json::parse(*again)["speakerLayout"], "7.1.4");
    EXPECT_EQ(readPlanJson(*again).plan, read.plan);
}

// Each document is refused with a message that starts with the key at fault.
TEST(PlanJson, BadValuesAreRefusedNamingTheirKey)
{
    struct Case {
        const char* doc;
        const char* key;
    };
    // Some keys are blamed by the reader for type or shape (rows 2.5, "3", null), others by
    // validatePlan for range or fit. For example, firstRowM 5.57 plus rowPitchM 1.83 puts row 2 at
    // 7.40, the room's length, so rowPitchM is named. Six seats of 1.04 m make 6.24 m, over the
    // 6.2 m width.
    const Case cases[] = {
        {R"({"room":{"lengthM":0}})", "room.lengthM"},
        {R"({"room":{"widthM":-1}})", "room.widthM"},
        {R"({"room":{"heightM":"3"}})", "room.heightM"},
        {R"({"room":{"rt60S":0}})", "room.rt60S"},
        {R"({"room":{"lengthM":true}})", "room.lengthM"},
        {R"({"room":{"lengthM":null}})", "room.lengthM"},
        {R"({"room":5})", "room"},
        {R"({"screen":{"diagonalIn":0}})", "screen.diagonalIn"},
        {R"({"screen":{"gain":0}})", "screen.gain"},
        {R"({"screen":{"aspect":0.99}})", "screen.aspect"},
        {R"({"screen":{"aspect":3.01}})", "screen.aspect"},
        {R"({"screen":{"diagonalIn":300}})", "screen.diagonalIn"},  // wider than the room
        {R"({"screen":{"bottomM":1.4}})", "screen.bottomM"},        // top above the ceiling
        {R"({"projector":{"lumens":0}})", "projector.lumens"},
        {R"({"projector":{"lensHeightM":0}})", "projector.lensHeightM"},
        {R"({"projector":{"lensHeightM":3.01}})", "projector.lensHeightM"},
        {R"({"projector":{"throwRatio":[1]}})", "projector.throwRatio"},
        {R"({"seating":{"rows":0}})", "seating.rows"},
        {R"({"seating":{"rows":5}})", "seating.rows"},
        {R"({"seating":{"rows":2.5}})", "seating.rows"},
        {R"({"seating":{"seatsPerRow":7}})", "seating.seatsPerRow"},
        {R"({"seating":{"primaryRow":3}})", "seating.primaryRow"},
        {R"({"seating":{"primaryRow":0}})", "seating.primaryRow"},
        {R"({"seating":{"firstRowM":0}})", "seating.firstRowM"},
        {R"({"seating":{"seatWidthM":0}})", "seating.seatWidthM"},
        {R"({"seating":{"rowPitchM":-1}})", "seating.rowPitchM"},
        {R"({"seating":{"risersM":[0,-0.1]}})", "seating.risersM[1]"},
        {R"({"seating":{"risersM":[0,"x"]}})", "seating.risersM[1]"},
        {R"({"seating":{"risersM":0.3}})", "seating.risersM"},
        {R"({"seating":{"firstRowM":5.57}})", "seating.rowPitchM"},                    // row 2 at 7.4 = L
        {R"({"seating":{"firstRowM":7.4,"rows":1}})", "seating.firstRowM"},
        {R"({"seating":{"seatsPerRow":6,"seatWidthM":1.04}})", "seating.seatWidthM"},  // 6.24 > 6.2
        {R"({"speakers":{"role":"C"}})", "speakers"},
        {R"({"speakers":[{"role":"XL","xM":1,"yM":1,"zM":1}]})", "speakers[0].role"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":1,"zM":1},{"xM":1,"yM":1,"zM":1}]})", "speakers[1].role"},
        {R"({"speakers":[{"role":"C","xM":6.3,"yM":1,"zM":1}]})", "speakers[0].xM"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":-0.01,"zM":1}]})", "speakers[0].yM"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":1,"zM":3.01}]})", "speakers[0].zM"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":1}]})", "speakers[0].zM"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":1,"zM":1},{"role":"C","xM":2,"yM":1,"zM":1}]})",
         "speakers[1].role"},
        {R"({"schemaVersion":2})", "schemaVersion"},
        // Roles outside the plan's layout, and layouts that are not one of the seven.
        {R"({"speakers":[{"role":"FWL","xM":0.1,"yM":1,"zM":1}]})", "speakers[0].role"},
        {R"({"speakerLayout":"5.1.4",
             "speakers":[{"role":"C","xM":3,"yM":0,"zM":0.4},{"role":"TML","xM":3,"yM":3,"zM":3}]})",
         "speakers[1].role"},
        {R"({"speakerLayout":"7.1",
             "speakers":[{"role":"BL","xM":1,"yM":7,"zM":1},{"role":"BL","xM":1,"yM":7,"zM":1}]})",
         "speakers[1].role"},
        {R"({"speakerLayout":"7.2.4"})", "speakerLayout"},
        {R"({"speakerLayout":714})", "speakerLayout"},
        {R"({"speakerLayout":null})", "speakerLayout"},
        {R"({"screen":{"acousticallyTransparent":1}})", "screen.acousticallyTransparent"},
        {R"({"screen":{"acousticallyTransparent":"yes"}})", "screen.acousticallyTransparent"},
        // Values no room has: a negative throw, a screen below the floor, people without height,
        // lengths beyond any room, numbers beyond any double.
        {R"({"projector":{"throwRatio":-1.38}})", "projector.throwRatio"},
        {R"({"projector":{"throwRatio":0}})", "projector.throwRatio"},
        {R"({"screen":{"bottomM":-0.01}})", "screen.bottomM"},
        {R"({"seating":{"eyeUprightM":0}})", "seating.eyeUprightM"},
        {R"({"seating":{"eyeReclinedM":-0.86}})", "seating.eyeReclinedM"},
        {R"({"seating":{"headAboveEyeM":0}})", "seating.headAboveEyeM"},
        {R"({"seating":{"standingHeadM":-1}})", "seating.standingHeadM"},
        {R"({"room":{"lengthM":1e308}})", "room.lengthM"},
        {R"({"room":{"widthM":100.5}})", "room.widthM"},
        {R"({"projector":{"bodyDepthM":101}})", "projector.bodyDepthM"},
        {R"({"seating":{"reclineShiftM":1e300}})", "seating.reclineShiftM"},
        {R"({"seating":{"risersM":[0,1e200]}})", "seating.risersM[1]"},
        {R"({"room":{"lengthM":1e999}})", "room.lengthM"},
        {R"({"screen":{"gain":-1e999}})", "screen.gain"},
        {R"({"seating":{"risersM":[0,0.3,1e400]}})", "seating.risersM[2]"},
        {R"({"speakers":[{"role":"C","xM":1,"yM":1,"zM":1},{"role":"FL","xM":1,"yM":1e999,"zM":1}]})",
         "speakers[1].yM"},
    };
    for (const auto& c : cases) {
        const auto result = readPlanJson(c.doc);
        EXPECT_FALSE(result.plan) << c.doc;
        // rfind(prefix, 0) == 0 is a starts-with check, so only the key at the front of the
        // message is pinned.
        EXPECT_EQ(result.error.rfind(std::string(c.key) + ": ", 0), 0u) << c.doc << " -> " << result.error;
    }
    // Empty text, a top-level array, a broken object, trailing text, a string and overflowing
    // numbers outside any object must each still give a message.
    for (const char* text : {"", "[]", "{", "{\"room\":{}} x", "\"plan\"", "1e999", "[1e999]"}) {
        const auto result = readPlanJson(text);
        EXPECT_FALSE(result.plan) << text;
        EXPECT_FALSE(result.error.empty()) << text;
    }
}

// Messages as a person reads them: the key first, then numbers rounded as they are shown, with
// more digits only where fewer would make the two sides of a comparison look alike.
TEST(PlanJson, RefusalsGiveRoundedNumbers)
{
    struct Case {
        const char* doc;
        const char* message;
    };
    // The 135-inch 16:9 screen is 1.68111 m high. With bottomM 1.42 its top is 3.101, shown as
    // 3.10 against 3.00. With 1.3190 its top is 3.00011, which two decimals would print as 3.00 on
    // both sides, so four are used.
    const Case cases[] = {
        {R"({"screen":{"bottomM":1.42}})", "screen.bottomM: the screen's top (3.10 m) is above the ceiling (3.00 m)"},
        {R"({"screen":{"bottomM":1.3190}})",
         "screen.bottomM: the screen's top (3.0001 m) is above the ceiling (3.0000 m)"},
        {R"({"projector":{"throwRatio":-1.38}})", "projector.throwRatio: must be greater than 0, not -1.38"},
        {R"({"room":{"lengthM":1e308}})", "room.lengthM: must be at most 100 m, not 1e+308"},
        {R"({"room":{"lengthM":100.0000001}})", "room.lengthM: must be at most 100 m, not 100.0000001"},
        {R"({"room":{"lengthM":1e999}})", "room.lengthM: must be a finite number, not 1e999"},
        {R"({"speakers":[{"role":"C","xM":6.2004,"yM":1,"zM":1}]})",
         "speakers[0].xM: 6.2004 m is outside the room (0 to 6.2000 m)"},
        {R"({"speakers":[{"role":"C","xM":-0.001,"yM":1,"zM":1}]})",
         "speakers[0].xM: -0.001 m is outside the room (0 to 6.20 m)"},
        {R"({"speakers":[{"role":"FWL","xM":0.1,"yM":1,"zM":1}]})",
         "speakers[0].role: FWL is not a speaker of the 7.1.4 layout (FL C FR SL SR BL BR TFL TFR TRL TRR)"},
        {R"({"seating":{"seatsPerRow":6,"seatWidthM":1.04}})",
         "seating.seatWidthM: a row (6.24 m) is wider than the room (6.20 m)"},
        {R"({"seating":{"firstRowM":5.57}})",
         "seating.rowPitchM: row 2's eyes (7.40 m from the screen) are not inside the room (7.40 m long)"},
    };
    for (const auto& c : cases) {
        const auto result = readPlanJson(c.doc);
        EXPECT_FALSE(result.plan) << c.doc;
        EXPECT_EQ(result.error, c.message) << c.doc;
    }
}

TEST(PlanJson, ValuesAtTheEndsOfTheirRangesAreAccepted)
{
    // Each document sits exactly on a limit. For example, five seats of 1.24 m fill the 6.2 m
    // width exactly, and four rows from 1.5 m at 1 m pitch put the last at 4.5 m, inside 7.4.
    const char* docs[] = {
        R"({"screen":{"aspect":1,"diagonalIn":100}})",
        R"({"screen":{"aspect":3}})",
        R"({"projector":{"lensHeightM":3}})",
        R"({"seating":{"rows":4,"seatsPerRow":6,"primaryRow":4,"firstRowM":1.5,"rowPitchM":1}})",
        R"({"seating":{"seatsPerRow":5,"seatWidthM":1.24}})",  // exactly the room's width
        R"({"seating":{"risersM":[]}})",
        R"({"speakers":[{"role":"TRR","xM":6.2,"yM":7.4,"zM":3},{"role":"FL","xM":0,"yM":0,"zM":0}]})",
        R"({"speakers":[]})",
        R"({"speakerLayout":"9.1.6",
            "speakers":[{"role":"FWL","xM":0,"yM":2,"zM":1},{"role":"TMR","xM":4,"yM":3.6,"zM":3}]})",
        R"({"speakerLayout":"5.1","screen":{"acousticallyTransparent":true}})",
        R"({"screen":{"bottomM":0},"room":{"lengthM":100,"widthM":100,"heightM":100},"seating":{"risersM":[0,100]}})",
        // Failed checks, not bad plans: a projector that cannot fit, a lens far off-axis.
        R"({"projector":{"throwRatio":3,"lensShiftMaxPct":-5,"bodyDepthM":0}})",
    };
    for (const char* doc : docs) {
        const auto result = readPlanJson(doc);
        EXPECT_TRUE(result.plan) << doc << " -> " << result.error;
    }
}

// ordered_json keeps members in document order, so these lists show the order in which the report
// was written.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(ReportJson, KeysInCodePointOrderWithNullsWhereAChecksDoesNotApply)
{
    const auto text = writeReportJson(computeReport(Plan{}));
    ASSERT_TRUE(text);
    const auto doc = nlohmann::ordered_json::parse(*text);
    using Keys = std::vector<std::string>;
    // Top-level keys come out sorted by code point rather than in the report's own field order.
    EXPECT_EQ(keysOf(doc),
              (Keys{"projector", "reflections", "roomModes", "rows", "schroederHz", "screen", "seats", "speakers"}));
    EXPECT_EQ(keysOf(doc["screen"]), (Keys{"bottomM", "heightM", "topM", "widthM"}));
    EXPECT_EQ(keysOf(doc["projector"]), (Keys{"brightnessFL", "brightnessNits", "brightnessOk", "fitsInRoom",
                                              "lensShiftOk", "lensShiftPct", "throwDistanceM"}));
    EXPECT_EQ(keysOf(doc["rows"][0]), (Keys{"riserM", "riserNeededM", "row"}));
    // A null is written where no value applies, such as the riser needed by row 1, rather than the
    // key being left out.
    EXPECT_TRUE(doc["rows"][0]["riserNeededM"].is_null());
    const auto& seat = doc["seats"][0];
    EXPECT_EQ(keysOf(seat), (Keys{"beamClearanceM", "eyeZM", "row", "seat", "sightlineClearanceM", "smpte",
                                  "speakers", "thx", "topElevationDeg", "topElevationOk", "viewingAngleDeg", "xM",
                                  "yM"}));
    EXPECT_TRUE(seat["sightlineClearanceM"].is_null()) << "row 1 has nobody in front";
    // With the default three seats per row, seats 0 to 2 are row 1, so index 3 is the first seat
    // of row 2.
    const auto& secondRow = doc["seats"][3];
    ASSERT_EQ(secondRow["row"], 2);
    EXPECT_EQ(keysOf(secondRow["sightlineClearanceM"]), (Keys{"reclined", "upright"}));
    EXPECT_TRUE(secondRow["sightlineClearanceM"]["upright"].is_number());
    EXPECT_EQ(keysOf(seat["beamClearanceM"]), (Keys{"reclined", "standing", "upright"}));
    EXPECT_EQ(keysOf(seat["speakers"][0]),
              (Keys{"azimuthDeg", "clear", "distanceM", "elevationDeg", "ok", "role"}));
    EXPECT_EQ(keysOf(doc["speakers"][0]), (Keys{"amplifierW", "role", "xM", "yM", "zM"}));
    EXPECT_EQ(keysOf(doc["roomModes"][0]), (Keys{"frequencyHz", "kind", "nH", "nL", "nW"}));
    EXPECT_EQ(keysOf(doc["reflections"][0]), (Keys{"delayMs", "role", "surface", "xM", "yM", "zM"}));
    // Doubles in their shortest round-trip digits; integers stay integers.
    EXPECT_NE(text->find("\"throwDistanceM\":4.124312873184109}"), std::string::npos);
    EXPECT_NE(text->find("\"row\":2,"), std::string::npos);
    EXPECT_NE(text->find("\"riserM\":0.3,"), std::string::npos);
    EXPECT_EQ(doc["reflections"][0]["surface"], "leftWall");
    EXPECT_EQ(doc["roomModes"][2]["kind"], "tangential");
}

TEST(MountingPositions, TapeMeasureLengths)
{
    struct Case {
        double metres;
        const char* feet;
        const char* metric;
    };
    // Feet round to the nearest eighth of an inch. 1 m is 39.37 in, giving 3' 3 3/8". 2.98863 m is
    // 117.66 in, giving 9' 9 5/8". -0.0001 m rounds to zero and shows no sign. Metres keep three
    // decimals.
    const Case cases[] = {
        {0, "0' 0\"", "0.000 m"},
        {0.0254, "0' 1\"", "0.025 m"},
        {0.3048, "1' 0\"", "0.305 m"},
        {0.3047, "1' 0\"", "0.305 m"},  // 11.996 in rounds up to the next foot
        {1, "3' 3 3/8\"", "1.000 m"},
        {2.98863, "9' 9 5/8\"", "2.989 m"},
        {-0.0254, "-0' 1\"", "-0.025 m"},
        {-0.0001, "0' 0\"", "0.000 m"},
        {0.0254 * 12.25, "1' 0 1/4\"", "0.311 m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLength(c.metres, LengthUnit::Feet), c.feet) << c.metres;
        EXPECT_EQ(formatLength(c.metres, LengthUnit::Metres), c.metric) << c.metres;
    }
}

TEST(MountingPositions, TableOfTheDefaultRoom)
{
    const auto positions = mountingPositions(Plan{});
    // 3 screen items, 2 row edges, the 11 speakers of 7.1.4, 9 reflection points (FL, C and FR on
    // three surfaces each) and 1 subwoofer make 26 entries.
    ASSERT_EQ(positions.size(), 3u + 2u + 11u + 9u + 1u);
    EXPECT_EQ(positions[0].item, "Screen bottom edge");
    EXPECT_EQ(positions[0].fromFloorM, 0.61);
    // The screen's centre is half its 1.68111 m height above its 0.61 m bottom edge.
    EXPECT_NEAR(positions[1].fromFloorM, 0.61 + 1.68111 / 2, 0.000005);
    EXPECT_NEAR(positions[2].fromScreenWallM, 4.12431, 0.000005);
    EXPECT_EQ(positions[4].item, "Row 2 front edge");
    EXPECT_EQ(positions[4].fromFloorM, 0.3);
    // Row 2's front edge is half a pitch in front of its eyes: 3.6576 + 1.83 / 2. It stands on its
    // 0.3 m riser.
    EXPECT_NEAR(positions[4].fromScreenWallM, 3.6576 + 1.83 / 2, 1e-12);
    // Three 0.88 m seats make a 2.64 m row centred on the 3.1 m middle of the 6.2 m room, so the
    // row's left edge is 3.1 − 1.32 = 1.78 m from the left wall.
    EXPECT_NEAR(positions[4].fromLeftWallM, 3.1 - 1.32, 1e-12);
    // Front left aims 30° in toward the right and level; a front height speaker 45° down.
    EXPECT_EQ(positions[5].item, "FL");
    EXPECT_NEAR(positions[5].yawDeg.value(), 30, 1e-9);
    EXPECT_EQ(positions[5].tiltDeg.value(), 0);
    // Speakers occupy indices 5 to 15 in role order, so FL, C, FR, SL, SR, BL and BR come before
    // TFL at 12.
    EXPECT_EQ(positions[12].item, "TFL");
    EXPECT_NEAR(positions[12].tiltDeg.value(), -45, 1e-9);
    EXPECT_FALSE(positions[0].yawDeg.has_value());
    // Then where absorbers go: FL, C and FR each on the left wall, the right wall, the ceiling.
    EXPECT_EQ(positions[16].item, "FL reflection, left wall");
    EXPECT_NEAR(positions[16].fromScreenWallM, 0.884172, 0.0000005);
    EXPECT_EQ(positions[16].fromLeftWallM, 0);
    EXPECT_NEAR(positions[16].fromFloorM, 1.02, 1e-12);
    EXPECT_EQ(positions[18].item, "FL reflection, ceiling");
    EXPECT_EQ(positions[18].fromFloorM, 3.0);
    EXPECT_EQ(positions[24].item, "FR reflection, ceiling");
    EXPECT_FALSE(positions[24].yawDeg.has_value());
    // The default subwoofer last, without an aim; several are numbered.
    EXPECT_EQ(positions[25].item, "Subwoofer");
    EXPECT_EQ(positions[25].fromScreenWallM, 0.25);
    EXPECT_EQ(positions[25].fromLeftWallM, 3.1);
    EXPECT_FALSE(positions[25].yawDeg.has_value());
    Plan two;
    // Subwoofers are given as {x, y, z}, leaving gain, delay and polarity at their defaults.
    two.subwoofers = {{0.3, 7.0, 0.2}, {5.9, 7.0, 0.2}};
    const auto both = mountingPositions(two);
    ASSERT_EQ(both.size(), 27u);
    EXPECT_EQ(both[26].item, "Subwoofer 2");
    EXPECT_EQ(both[26].fromLeftWallM, 5.9);
    EXPECT_EQ(both[26].fromScreenWallM, 7.0);
    EXPECT_EQ(both[26].fromFloorM, 0.2);

    const std::string csv = mountingPositionsCsv(Plan{}, LengthUnit::Feet);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "item,from screen wall,from left wall,from floor,yaw,tilt");
    // A cell that holds a quote or comma is quoted, with its inner quotes doubled, as in "0' 0""".
    // Yaw carries an explicit sign.
    EXPECT_NE(csv.find("\nFL,\"0' 0\"\"\",\"3' 2 7/8\"\"\",\"3' 4 1/8\"\"\",+30.0°,0.0°\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n\"FL reflection, left wall\",\"2' 10 3/4\"\"\",\"0' 0\"\"\",\"3' 4 1/8\"\"\",,\n"), std::string::npos)
        << csv;
}

TEST(PlanSubwoofers, ReadWrittenAndReadBack)
{
    // Older plans have none: they read as before, with the default subwoofer in the bass.
    const auto old = readPlanJson(R"({"room":{"widthM":5}})");
    ASSERT_TRUE(old.plan) << old.error;
    EXPECT_TRUE(old.plan->subwoofers.empty());
    // The default subwoofer is centred across the width, so a 5 m room puts it at x = 2.5.
    EXPECT_EQ(effectiveSubwoofers(*old.plan), (std::vector<PlanSubwoofer>{{2.5, 0.25, 0.25}}));

    const auto some = readPlanJson(R"({"subwoofers":[{"xM":0.25,"yM":0.5,"zM":0},
        {"xM":6.2,"yM":7.4,"zM":3,"gainDb":-30,"delayMs":50,"polarity":-1},{"xM":1,"yM":1,"zM":1,"gainDb":12}]})");
    ASSERT_TRUE(some.plan) << some.error;
    // Missing gainDb, delayMs and polarity read as 0, 0 and +1.
    const std::vector<PlanSubwoofer> expected{{0.25, 0.5, 0}, {6.2, 7.4, 3, -30, 50, -1}, {1, 1, 1, 12, 0, 1}};
    EXPECT_EQ(some.plan->subwoofers, expected);
    const auto text = writePlanJson(*some.plan).value();
    // Within each subwoofer the keys are written sorted, not in the order of the struct's fields.
    EXPECT_NE(text.find(R"({"delayMs":50,"gainDb":-30,"polarity":-1,"xM":6.2,"yM":7.4,"zM":3})"), std::string::npos)
        << text;
    EXPECT_EQ(readPlanJson(text).plan, some.plan);
    EXPECT_EQ(nlohmann::json::parse(*writePlanJson(Plan{}))["subwoofers"], nlohmann::json::array());

    Plan eight;
    // Eight is kMaxSubwoofers; a list of exactly that length still round-trips.
    eight.subwoofers.assign(8, PlanSubwoofer{1, 1, 0.25});
    EXPECT_EQ(readPlanJson(*writePlanJson(eight)).plan, eight);
}

TEST(PlanSubwoofers, RefusedNamingTheirKey)
{
    struct Case {
        const char* subwoofers;
        const char* key;
    };
    // Each entry is wrapped as {"subwoofers": …}. The gain limits are −30 and 12 dB, the delay
    // limit 0 to 50 ms. Polarity 0.5 and 2 are refused by the reader as not ±1.
    const Case cases[] = {
        {R"({"xM":1})", "subwoofers"},
        {R"([[1,1,1]])", "subwoofers[0]"},
        {R"([{"xM":1,"yM":1}])", "subwoofers[0].zM"},
        {R"([{"xM":"1","yM":1,"zM":1}])", "subwoofers[0].xM"},
        {R"([{"xM":-0.01,"yM":1,"zM":1}])", "subwoofers[0].xM"},
        {R"([{"xM":6.21,"yM":1,"zM":1}])", "subwoofers[0].xM"},
        {R"([{"xM":1,"yM":7.41,"zM":1}])", "subwoofers[0].yM"},
        {R"([{"xM":1,"yM":1,"zM":3.01}])", "subwoofers[0].zM"},
        {R"([{"xM":1,"yM":1,"zM":1},{"xM":1,"yM":1,"zM":1,"gainDb":12.5}])", "subwoofers[1].gainDb"},
        {R"([{"xM":1,"yM":1,"zM":1,"gainDb":-30.5}])", "subwoofers[0].gainDb"},
        {R"([{"xM":1,"yM":1,"zM":1,"delayMs":-1}])", "subwoofers[0].delayMs"},
        {R"([{"xM":1,"yM":1,"zM":1,"delayMs":50.01}])", "subwoofers[0].delayMs"},
        {R"([{"xM":1,"yM":1,"zM":1,"polarity":0}])", "subwoofers[0].polarity"},
        {R"([{"xM":1,"yM":1,"zM":1,"polarity":0.5}])", "subwoofers[0].polarity"},
        {R"([{"xM":1,"yM":1,"zM":1,"polarity":2}])", "subwoofers[0].polarity"},
        {R"([{"xM":1,"yM":1,"zM":1,"polarity":"-1"}])", "subwoofers[0].polarity"},
    };
    for (const auto& c : cases) {
        const std::string doc = std::string(R"({"subwoofers":)") + c.subwoofers + "}";
        const auto result = readPlanJson(doc);
        EXPECT_FALSE(result.plan) << doc;
        EXPECT_EQ(result.error.rfind(std::string(c.key) + ": ", 0), 0u) << doc << " -> " << result.error;
    }
    std::string nine = R"({"subwoofers":[)";
    for (int i = 0; i < 9; ++i)
        nine += std::string(i ? "," : "") + R"({"xM":1,"yM":1,"zM":1})";
    // Nine subwoofers exceed the limit of eight, and the fault is charged to the list key itself
    // rather than to any one entry.
    EXPECT_EQ(readPlanJson(nine + "]}").error.rfind("subwoofers: ", 0), 0u);

    // The same limits hold for a plan made in code.
    Plan plan;
    // validatePlan applies the same limits to plans built in code, where polarity 0 or a NaN delay
    // never went through readPlanJson.
    plan.subwoofers = {{1, 1, 1, 0, 0, 0}};
    EXPECT_EQ(validatePlan(plan).value_or("").rfind("subwoofers[0].polarity: ", 0), 0u);
    plan.subwoofers = {{1, 1, 1, 0, std::nan(""), 1}};
    EXPECT_EQ(validatePlan(plan).value_or("").rfind("subwoofers[0].delayMs: ", 0), 0u);
}

}  // namespace
}  // namespace cinequill::planner
