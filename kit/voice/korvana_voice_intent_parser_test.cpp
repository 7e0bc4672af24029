// SPDX-License-Identifier: GPL-3.0-or-later
#include "voice/korvana_voice_intent_parser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvana {
namespace {

TEST(KorvanaVoiceIntentParser, ResolvesCinequillPhrases)
{
    struct Case {
        const char* phrase;
        const char* actionID;
        const char* slotValue;
    };
    const Case cases[] = {
        {"Recline seats", "toggle_recliners", "recliners"},
        {"Blackout room lights", "toggle_blackout", "blackout"},
        {"Test Atmos heights", "toggle_atmos", "atmosBeams"},
        {"Calibrate throw", "calibrate_throw", "throwRatio"},
        {"RECLINE", "toggle_recliners", "recliners"},
        {"rEcLiNe", "toggle_recliners", "recliners"},
        {"Dim the seats", "toggle_recliners", "recliners"},  // intent 1 before intent 2
        {"highlight the screen", "toggle_blackout", "blackout"},
        {"dimension check", "toggle_blackout", "blackout"},
        {"atmosphere", "toggle_atmos", "atmosBeams"},
        {"throwing distance", "calibrate_throw", "throwRatio"},
        {"calibration", "calibrate_throw", "throwRatio"},
        {"Calibrating", "calibrate_throw", "throwRatio"},
        {"Calibrate the projector", "calibrate_throw", "throwRatio"},
        {"  !recline!  ", "toggle_recliners", "recliners"},
        {"SEAT\xC3\x89", "toggle_recliners", "recliners"},  // non-ASCII text is lowered too
        {"", "unknown", ""},
        {"open the curtains", "unknown", ""},
        {"r e c l i n e", "unknown", ""},  // no word splitting or joining
    };
    for (const auto& c : cases) {
        const auto r = KorvanaVoiceIntentParser::parse(c.phrase, VoiceAppDomain::cinequill);
        EXPECT_EQ(r.transcript, c.phrase);
        EXPECT_EQ(r.domain, VoiceAppDomain::cinequill);
        EXPECT_EQ(r.actionID, c.actionID) << c.phrase;
        EXPECT_EQ(r.slotValue, c.slotValue) << c.phrase;
        const bool matched = std::string(c.actionID) != "unknown";
        EXPECT_EQ(r.confidence, matched ? 0.94f : 0.4f) << c.phrase;
        if (!matched) {
            EXPECT_EQ(r.spokenReply, "Say recline seats, blackout room lights, test Atmos heights, or calibrate throw.");
        }
        EXPECT_GE(r.parseMs, 0.0);
    }
}

TEST(KorvanaVoiceIntentParser, RepliesAreTheIntentsFixedTexts)
{
    struct Case {
        const char* phrase;
        const char* reply;
    };
    const Case cases[] = {
        {"chair", "Extending motorized theater recliners to check back-wall clearance."},
        {"light", "Switching to cinema blackout mode to evaluate screen contrast."},
        {"speaker", "Displaying 7.1.4 Dolby Atmos ceiling elevation acoustic cones."},
        {"projector", "Optimizing 4K laser throw distance for reference forty-degree viewing angle."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorvanaVoiceIntentParser::parse(c.phrase, VoiceAppDomain::cinequill).spokenReply, c.reply);
}

TEST(KorvanaVoiceIntentParser, SamePhraseTwiceDiffersAtMostInParseTime)
{
    auto a = KorvanaVoiceIntentParser::parse("Blackout room lights", VoiceAppDomain::cinequill);
    auto b = KorvanaVoiceIntentParser::parse("Blackout room lights", VoiceAppDomain::cinequill);
    b.parseMs = a.parseMs;
    EXPECT_EQ(a, b);
    b.confidence = 0.4f;
    EXPECT_NE(a, b);
}

// Every domain's quick commands resolve, in list order, to its intents in table order: a
// sister table where an earlier intent swallows a later quick command is a broken table.
TEST(VoiceAppDomain, QuickCommandsResolveToTheirOwnIntents)
{
    std::set<std::string_view> raws;
    for (VoiceAppDomain d : allVoiceAppDomains()) {
        raws.insert(rawValue(d));
        EXPECT_EQ(voiceAppDomainFromRawValue(rawValue(d)), d);
        const auto quick = quickCommands(d);
        const auto intents = intentTable(d);
        ASSERT_GE(quick.size(), 3u) << rawValue(d);
        ASSERT_LE(quick.size(), 4u) << rawValue(d);
        ASSERT_GE(intents.size(), quick.size()) << rawValue(d);
        for (std::size_t i = 0; i < quick.size(); ++i) {
            const auto r = KorvanaVoiceIntentParser::parse(quick[i], d);
            EXPECT_EQ(r.actionID, intents[i].actionID) << rawValue(d) << ": " << quick[i];
        }
        EXPECT_EQ(KorvanaVoiceIntentParser::parse("", d).spokenReply, prompt(d));
    }
    EXPECT_EQ(raws.size(), kVoiceAppDomainCount);
    EXPECT_EQ(allVoiceAppDomains()[16], VoiceAppDomain::cinequill);
    EXPECT_EQ(voiceAppDomainFromRawValue("Cinequill"), std::nullopt);
    EXPECT_EQ(voiceAppDomainFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace korvana
