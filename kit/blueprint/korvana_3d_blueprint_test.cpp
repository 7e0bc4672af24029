// SPDX-License-Identifier: GPL-3.0-or-later
#include "blueprint/korvana_3d_blueprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace korvana {
namespace {

Korvana3DBlueprint theater()
{
    return Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, "Cinequill 135\" \xC2\xB7 7.1.4 Atmos", "ambient",
                              {{"seatFt", 13.5}, {"screenIn", 135.0}, {"throw", 1.38}},
                              {{"recliners", true}, {"blackout", false}, {"atmos", true}}, {});
}

TEST(Blueprint, TheaterRoomIsWrittenByteForByte)
{
    EXPECT_EQ(blueprintToJSON(theater()),
              "{\"flags\":{\"atmos\":true,\"blackout\":false,\"recliners\":true},\"kind\":\"roomLayout\",\"nodes\":[],"
              "\"parameters\":{\"screenIn\":135,\"seatFt\":13.5,\"throw\":1.38},\"presetID\":\"ambient\","
              "\"schemaVersion\":1,\"title\":\"Cinequill 135\\\" \xC2\xB7 7.1.4 Atmos\"}");
}

TEST(Blueprint, EmptyMapsAndNodesKeepTheirSortedPlaces)
{
    const Korvana3DBlueprint empty(7, BlueprintSceneKind::golfHole, "", "", {}, {}, {});
    EXPECT_EQ(blueprintToJSON(empty),
              R"({"flags":{},"kind":"golfHole","nodes":[],"parameters":{},"presetID":"","schemaVersion":7,"title":""})");
}

TEST(Blueprint, NodesUseTheirOwnWidthAndSortedMembers)
{
    const Korvana3DBlueprint doc(1, BlueprintSceneKind::starSystem, "a/b", "p",
                                 {{"g", 120.0}, {"e", 1e-5}}, {},
                                 {{"sun", 0.1f, -2.5f, 10000.0f, 1.38f, 1.0f}, {"moon", 0, 0, 0, 0, 0}});
    EXPECT_EQ(blueprintToJSON(doc),
              R"({"flags":{},"kind":"starSystem","nodes":[{"kind":"sun","scale":1,"x":0.1,"y":-2.5,"yawDeg":1.38,"z":10000},)"
              R"({"kind":"moon","scale":0,"x":0,"y":0,"yawDeg":0,"z":0}],"parameters":{"e":1e-05,"g":120},)"
              R"("presetID":"p","schemaVersion":1,"title":"a\/b"})");
}

TEST(Blueprint, NonFiniteNumbersCannotBeWritten)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(blueprintToJSON(Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, "t", "p", {{"a", nan}}, {}, {})));
    EXPECT_FALSE(blueprintToJSON(
        Korvana3DBlueprint(1, BlueprintSceneKind::roomLayout, "t", "p", {}, {}, {{"n", 0, 0, 0, 0, -inf}})));
}

TEST(Blueprint, ReadsAnyOrderAndWhiteSpaceAndDropsUnknownMembers)
{
    const char* text = R"( { "title" : "Cinequill 135\" · 7.1.4 Atmos", "schemaVersion":1, "extra":[1,{"x":2}],
        "presetID":"ambient", "kind":"roomLayout", "nodes":[ ],
        "parameters":{"throw":1.38,"seatFt":13.5,"screenIn":135.0}, "flags":{"recliners":true,"blackout":false,
        "atmos":true} }
    )";
    EXPECT_EQ(blueprintFromJSON(text), theater());
}

TEST(Blueprint, ReadingFailsWithoutPartialResults)
{
    const std::string good =
        R"({"flags":{"a":true},"kind":"roomLayout","nodes":[{"kind":"k","scale":1,"x":1,"y":2,"yawDeg":3,"z":4}],)"
        R"("parameters":{"p":1.5},"presetID":"x","schemaVersion":1,"title":"t"})";
    ASSERT_TRUE(blueprintFromJSON(good));
    const auto with = [&](std::string_view from, std::string_view to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "", "not json", good.substr(0, good.size() - 1), "[]", good + "x",
        with(R"("kind":"roomLayout")", R"("kind":"RoomLayout")"),
        with(R"("kind":"roomLayout")", R"("kind":"")"),
        with(R"("kind":"roomLayout",)", ""),
        with(R"("flags":{"a":true},)", ""),
        with(R"("flags":{"a":true})", R"("flags":{"a":1})"),
        with(R"("flags":{"a":true})", R"("flags":[])"),
        with(R"("schemaVersion":1)", R"("schemaVersion":1.5)"),
        with(R"("schemaVersion":1)", R"("schemaVersion":"1")"),
        with(R"("schemaVersion":1)", R"("schemaVersion":9223372036854775808)"),
        with(R"("parameters":{"p":1.5})", R"("parameters":{"p":"1.5"})"),
        with(R"("parameters":{"p":1.5})", R"("parameters":{"p":null})"),
        with(R"("title":"t")", R"("title":null)"),
        with(R"("presetID":"x",)", ""),
        with(R"("nodes":[{"kind":"k","scale":1,"x":1,"y":2,"yawDeg":3,"z":4}])", R"("nodes":{})"),
        with(R"("nodes":[{"kind":"k","scale":1,"x":1,"y":2,"yawDeg":3,"z":4}])", R"("nodes":[1])"),
        with(R"("yawDeg":3,)", ""),
        with(R"("kind":"k",)", ""),
        with(R"("kind":"k")", R"("kind":7)"),
        with(R"("x":1)", R"("x":1e39)"),         // beyond a 32-bit float
        with(R"("x":1)", R"("x":true)"),
        with(R"("t")", "\"\xC3\""),              // not UTF-8
    };
    for (const auto& c : cases)
        EXPECT_FALSE(blueprintFromJSON(c)) << c;
    // Accepted: a large parameter (64-bit field) and an integer-valued schema version.
    EXPECT_TRUE(blueprintFromJSON(with(R"("p":1.5)", R"("p":1e300)")));
    EXPECT_TRUE(blueprintFromJSON(with(R"("schemaVersion":1)", R"("schemaVersion":-9223372036854775808)")));
}

TEST(Blueprint, TextEscapesReadBackUnchanged)
{
    for (const char* title : {"quote \" back \\ slash / ok", "\xC3\x89" "cran g\xC3\xA9" "ant \xF0\x9F\x8E\xAC",
                              "tab\tnl\ncr\r\x01\x1f", ""}) {
        const Korvana3DBlueprint doc(1, BlueprintSceneKind::roomLayout, title, "p", {}, {}, {});
        const auto json = blueprintToJSON(doc);
        ASSERT_TRUE(json);
        EXPECT_EQ(blueprintFromJSON(*json), doc) << *json;
    }
}

// Random documents with finite numbers: write, read, write gives an equal document and the
// identical bytes.
TEST(Blueprint, WriteReadWriteIsIdentity)
{
    std::mt19937_64 rng(11);
    const auto anyDouble = [&] {
        for (;;) {
            const double d = std::bit_cast<double>(rng());
            if (std::isfinite(d))
                return rng() % 2 ? d : std::round(d * 1e-300 * 1e3) / 8;
        }
    };
    const auto anyFloat = [&] {
        for (;;) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
            if (std::isfinite(f))
                return f;
        }
    };
    const auto anyText = [&] {
        static const char* pieces[] = {"a", "Z", "/", "\"", "\\", "\n", "\x01", "\xC2\xB7", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAC", " "};
        std::string s;
        for (auto n = rng() % 8; n > 0; --n)
            s += pieces[rng() % std::size(pieces)];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        Korvana3DBlueprint::Parameters parameters;
        Korvana3DBlueprint::Flags flags;
        std::vector<BlueprintPlacedNode> nodes;
        for (auto n = rng() % 5; n > 0; --n)
            parameters[anyText()] = anyDouble();
        for (auto n = rng() % 5; n > 0; --n)
            flags[anyText()] = rng() % 2;
        for (auto n = rng() % 5; n > 0; --n)
            nodes.push_back({anyText(), anyFloat(), anyFloat(), anyFloat(), anyFloat(), anyFloat()});
        const auto kind = allBlueprintSceneKinds()[rng() % 12];
        const Korvana3DBlueprint doc(static_cast<std::int64_t>(rng()), kind, anyText(), anyText(), parameters, flags,
                                     nodes);
        const auto first = blueprintToJSON(doc);
        ASSERT_TRUE(first);
        const auto back = blueprintFromJSON(*first);
        ASSERT_TRUE(back) << *first;
        EXPECT_EQ(*back, doc) << *first;
        EXPECT_EQ(blueprintToJSON(*back), first);
    }
}

TEST(BlueprintSceneKind, RawValuesAreTheCaseNames)
{
    const char* names[] = {"roomLayout", "holidayLightShow", "giftTreeRoom", "windTunnelRig", "watchCalibre",
                           "starSystem", "printQuotePlate", "dominoesTable", "cncWorkshop", "aquascapeTank",
                           "golfHole", "defenseArena"};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(rawValue(allBlueprintSceneKinds()[i]), names[i]);
        EXPECT_EQ(blueprintSceneKindFromRawValue(names[i]), allBlueprintSceneKinds()[i]);
    }
    EXPECT_FALSE(blueprintSceneKindFromRawValue("roomlayout"));
    EXPECT_FALSE(blueprintSceneKindFromRawValue("roomLayout "));
}

}  // namespace
}  // namespace korvana
