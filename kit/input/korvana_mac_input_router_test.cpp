// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/korvana_mac_input_router.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvana {
namespace {

using A = KorvanaShortcutAction;

struct Press {
    std::string key;
    bool repeat;
    double at;
    std::optional<A> expected;
};

void play(KorvanaMacInputRouter& router, const std::vector<Press>& presses)
{
    for (size_t i = 0; i < presses.size(); ++i) {
        const auto& p = presses[i];
        EXPECT_EQ(router.handleKeyDown(p.key, p.repeat, p.at), p.expected)
            << "press " << i << " key '" << p.key << "' at " << p.at;
    }
}

TEST(KorvanaMacInputRouter, KeyTable)
{
    struct Case { const char* key; std::optional<A> action; };
    const Case cases[] = {
        {" ", A::togglePrimaryPhysics}, {"r", A::resetCameraOrbit}, {"v", A::exportViralReel},
        {"m", A::triggerVoiceDirector}, {"t", A::toggleTurntable360}, {"1", A::switchPreset1},
        {"2", A::switchPreset2},        {"3", A::switchPreset3},      {"4", A::switchPreset4},
        {"R", A::resetCameraOrbit},     {"T", A::toggleTurntable360}, {"x", std::nullopt},
        {"5", std::nullopt},            {"rr", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& c : cases) {
        KorvanaMacInputRouter router;
        EXPECT_EQ(router.handleKeyDown(c.key, false, 0.0), c.action) << "'" << c.key << "'";
    }
}

TEST(KorvanaMacInputRouter, RawValuesAreCaseNames)
{
    for (const auto& b : kKorvanaShortcutBindings) {
        EXPECT_EQ(rawValue(b.action), b.rawValue);
        EXPECT_EQ(shortcutActionFromRawValue(b.rawValue), b.action);
    }
    EXPECT_EQ(shortcutActionFromRawValue("SwitchPreset1"), std::nullopt);
    EXPECT_EQ(rawValue(A::togglePrimaryPhysics), "togglePrimaryPhysics");
}

TEST(KorvanaMacInputRouter, DebouncesEachKeyStrictly)
{
    KorvanaMacInputRouter router;
    play(router, {
        {"r", false, 0.00, A::resetCameraOrbit},
        {"r", false, 0.10, std::nullopt},           // within 0.14 s of the accepted press
        {"r", false, 0.14, A::resetCameraOrbit},    // exactly 0.14 s later: accepted
        {"1", false, 0.15, A::switchPreset1},       // keys are independent
        {"2", false, 0.20, A::switchPreset2},
        {"R", false, 0.20, std::nullopt},           // shift-R is "r", still debounced
        {"R", false, 0.30, A::resetCameraOrbit},
    });
}

TEST(KorvanaMacInputRouter, TappingEveryTenthOfASecondFiresEveryOtherTap)
{
    KorvanaMacInputRouter router;
    play(router, {
        {"2", false, 0.0, A::switchPreset2},
        {"2", false, 0.1, std::nullopt},
        {"2", false, 0.2, A::switchPreset2},
        {"2", false, 0.3, std::nullopt},
        {"2", false, 0.4, A::switchPreset2},
    });
}

TEST(KorvanaMacInputRouter, RepeatsAreDroppedAndNotRecorded)
{
    KorvanaMacInputRouter router;
    play(router, {
        {"t", true, 0.0, std::nullopt},
        {"t", false, 0.01, A::toggleTurntable360},  // the repeat did not start a debounce
        {"t", true, 0.5, std::nullopt},
        {"t", true, 1.0, std::nullopt},
    });
    EXPECT_EQ(router.activeKeys(), (std::set<std::string>{"t"}));
}

TEST(KorvanaMacInputRouter, UnmappedKeysAreRecordedAndDebounced)
{
    KorvanaMacInputRouter router;
    play(router, {{"x", false, 0.0, std::nullopt}, {"X", false, 0.05, std::nullopt}});
    EXPECT_EQ(router.activeKeys(), (std::set<std::string>{"x"}));
}

TEST(KorvanaMacInputRouter, FocusLossClearsActiveKeysButKeepsDebounce)
{
    KorvanaMacInputRouter router;
    play(router, {{" ", false, 5.0, A::togglePrimaryPhysics}, {"1", false, 5.0, A::switchPreset1}});
    EXPECT_EQ(router.activeKeys().size(), 2u);
    router.flushOnFocusLoss();
    EXPECT_TRUE(router.activeKeys().empty());
    play(router, {{" ", false, 5.05, std::nullopt}, {" ", false, 5.25, A::togglePrimaryPhysics}});
}

TEST(KorvanaMacInputRouter, KeyUpRemovesOnlyThatKey)
{
    KorvanaMacInputRouter router;
    router.handleKeyDown("R", false, 0.0);
    router.handleKeyDown("1", false, 0.0);
    router.handleKeyUp("r");
    router.handleKeyUp("q");  // never pressed: nothing happens
    EXPECT_EQ(router.activeKeys(), (std::set<std::string>{"1"}));
}

TEST(KorvanaMacInputRouter, ZeroDebounceAcceptsEveryNonRepeatPress)
{
    KorvanaMacInputRouter router;
    router.setDebounceSeconds(0.0);
    play(router, {
        {"1", false, 1.0, A::switchPreset1},
        {"1", false, 1.0, A::switchPreset1},
        {"1", true, 1.0, std::nullopt},
        {"1", false, 1.0, A::switchPreset1},
    });
}

}  // namespace
}  // namespace korvana
