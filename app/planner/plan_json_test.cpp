// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/plan_json.h"
#include "planner/positions.h"
#include "planner/report_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace cinequill::planner {
namespace {

TEST(PlanJson, EveryKeyIsOptionalAndUnknownKeysAreIgnored)
{
    const auto empty = readPlanJson("{}");
    ASSERT_TRUE(empty.plan) << empty.error;
    EXPECT_EQ(*empty.plan, Plan{});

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
    EXPECT_EQ(writePlanJson(*back.plan), text);
    // The default plan's document carries every key.
    const auto doc = nlohmann::json::parse(*writePlanJson(Plan{}));
    EXPECT_EQ(doc["seating"].size(), 12u);
    EXPECT_EQ(doc["speakers"], nlohmann::json::array());
}

// Each document is refused with a message that starts with the key at fault.
TEST(PlanJson, BadValuesAreRefusedNamingTheirKey)
{
    struct Case {
        const char* doc;
        const char* key;
    };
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
    };
    for (const auto& c : cases) {
        const auto result = readPlanJson(c.doc);
        EXPECT_FALSE(result.plan) << c.doc;
        EXPECT_EQ(result.error.rfind(std::string(c.key) + ": ", 0), 0u) << c.doc << " -> " << result.error;
    }
    for (const char* text : {"", "[]", "{", "{\"room\":{}} x", "\"plan\""})
        EXPECT_FALSE(readPlanJson(text).plan) << text;
}

TEST(PlanJson, ValuesAtTheEndsOfTheirRangesAreAccepted)
{
    const char* docs[] = {
        R"({"screen":{"aspect":1,"diagonalIn":100}})",
        R"({"screen":{"aspect":3}})",
        R"({"projector":{"lensHeightM":3}})",
        R"({"seating":{"rows":4,"seatsPerRow":6,"primaryRow":4,"firstRowM":1.5,"rowPitchM":1}})",
        R"({"seating":{"seatsPerRow":5,"seatWidthM":1.24}})",  // exactly the room's width
        R"({"seating":{"risersM":[]}})",
        R"({"speakers":[{"role":"TRR","xM":6.2,"yM":7.4,"zM":3},{"role":"FL","xM":0,"yM":0,"zM":0}]})",
        R"({"speakers":[]})",
        // Failed checks, not bad plans: a projector that cannot fit, a lens far off-axis.
        R"({"projector":{"throwRatio":3,"lensShiftMaxPct":-5,"bodyDepthM":0}})",
    };
    for (const char* doc : docs) {
        const auto result = readPlanJson(doc);
        EXPECT_TRUE(result.plan) << doc << " -> " << result.error;
    }
}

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
    EXPECT_EQ(keysOf(doc),
              (Keys{"projector", "reflections", "roomModes", "rows", "schroederHz", "screen", "seats", "speakers"}));
    EXPECT_EQ(keysOf(doc["screen"]), (Keys{"bottomM", "heightM", "topM", "widthM"}));
    EXPECT_EQ(keysOf(doc["projector"]), (Keys{"brightnessFL", "brightnessNits", "brightnessOk", "fitsInRoom",
                                              "lensShiftOk", "lensShiftPct", "throwDistanceM"}));
    EXPECT_EQ(keysOf(doc["rows"][0]), (Keys{"riserM", "riserNeededM", "row"}));
    EXPECT_TRUE(doc["rows"][0]["riserNeededM"].is_null());
    const auto& seat = doc["seats"][0];
    EXPECT_EQ(keysOf(seat), (Keys{"beamClearanceM", "eyeZM", "row", "seat", "sightlineClearanceM", "smpte",
                                  "speakers", "thx", "topElevationDeg", "topElevationOk", "viewingAngleDeg", "xM",
                                  "yM"}));
    EXPECT_TRUE(seat["sightlineClearanceM"].is_null()) << "row 1 has nobody in front";
    const auto& secondRow = doc["seats"][3];
    ASSERT_EQ(secondRow["row"], 2);
    EXPECT_EQ(keysOf(secondRow["sightlineClearanceM"]), (Keys{"reclined", "upright"}));
    EXPECT_TRUE(secondRow["sightlineClearanceM"]["upright"].is_number());
    EXPECT_EQ(keysOf(seat["beamClearanceM"]), (Keys{"reclined", "standing", "upright"}));
    EXPECT_EQ(keysOf(seat["speakers"][0]), (Keys{"azimuthDeg", "distanceM", "elevationDeg", "ok", "role"}));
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
    ASSERT_EQ(positions.size(), 3u + 2u + 11u + 9u);
    EXPECT_EQ(positions[0].item, "Screen bottom edge");
    EXPECT_EQ(positions[0].fromFloorM, 0.61);
    EXPECT_NEAR(positions[1].fromFloorM, 0.61 + 1.68111 / 2, 0.000005);
    EXPECT_NEAR(positions[2].fromScreenWallM, 4.12431, 0.000005);
    EXPECT_EQ(positions[4].item, "Row 2 front edge");
    EXPECT_EQ(positions[4].fromFloorM, 0.3);
    EXPECT_NEAR(positions[4].fromScreenWallM, 3.6576 + 1.83 / 2, 1e-12);
    EXPECT_NEAR(positions[4].fromLeftWallM, 3.1 - 1.32, 1e-12);
    // Front left aims 30° in toward the right and level; a front height speaker 45° down.
    EXPECT_EQ(positions[5].item, "FL");
    EXPECT_NEAR(positions[5].yawDeg.value(), 30, 1e-9);
    EXPECT_EQ(positions[5].tiltDeg.value(), 0);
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

    const std::string csv = mountingPositionsCsv(Plan{}, LengthUnit::Feet);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "item,from screen wall,from left wall,from floor,yaw,tilt");
    EXPECT_NE(csv.find("\nFL,\"0' 0\"\"\",\"3' 2 7/8\"\"\",\"3' 4 1/8\"\"\",+30.0°,0.0°\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n\"FL reflection, left wall\",\"2' 10 3/4\"\"\",\"0' 0\"\"\",\"3' 4 1/8\"\"\",,\n"), std::string::npos)
        << csv;
}

}  // namespace
}  // namespace cinequill::planner
