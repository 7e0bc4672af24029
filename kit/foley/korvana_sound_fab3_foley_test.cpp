// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/korvana_sound_fab3_foley.h"

#include "core/testing/allocation_counter.h"

#include "foley/korvana_foley_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

// play() must not allocate: allocations of the test's own thread are counted (the audio
// thread allocates as it pleases).

namespace korvana {
namespace {

// The sound output lives on a Qt thread, which needs the application object.
class QtApplication : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "foley_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};
const auto* const g_app = ::testing::AddGlobalTestEnvironment(new QtApplication);

using Cue = SoundFab3FoleyCue;
using Haptic = KorvanaHapticSignature;
using Space = SoundFabAcousticSpace;

std::vector<int> takesPlayed(const KorvanaSoundFab3Foley& foley, Cue cue)
{
    std::vector<int> takes;
    for (const auto& call : foley.recentCalls())
        if (call.kind == FoleyCall::Kind::play && call.cue == cue)
            takes.push_back(call.take.value_or(-1));
    return takes;
}

TEST(KorvanaSoundFab3Foley, RoundRobinPerCue)
{
    KorvanaSoundFab3Foley foley;
    foley.play(Cue::softCloseLatch, Haptic::softClick);
    foley.play(Cue::softCloseLatch, Haptic::softClick);
    foley.play(Cue::hydraulicDoor, Haptic::heavyLatch);  // does not move the latch's cursor
    foley.play(Cue::softCloseLatch);
    foley.play(Cue::softCloseLatch, Haptic::softClick);
    foley.play(Cue::softCloseLatch, Haptic::softClick);
    EXPECT_EQ(takesPlayed(foley, Cue::softCloseLatch), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(takesPlayed(foley, Cue::hydraulicDoor), (std::vector<int>{0}));
    EXPECT_EQ(foley.roundRobinCursor(Cue::softCloseLatch), 1);
    EXPECT_EQ(foley.roundRobinCursor(Cue::subBassThump), 0);

    // The haptic signature travels with the request.
    const auto calls = foley.recentCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2].haptic, Haptic::heavyLatch);
    EXPECT_EQ(calls[3].haptic, std::nullopt);
}

TEST(KorvanaSoundFab3Foley, MutedBeforeTheFirstPlayNeverBuildsTheGraph)
{
    KorvanaSoundFab3Foley foley;
    foley.setMuted(true);
    for (const auto& info : kSoundFab3FoleyCues)
        foley.play(info.cue, Haptic::beatPulse);
    foley.setAcousticSpace(Space::concertArena);
    EXPECT_FALSE(foley.hasAudioGraph());
    EXPECT_EQ(foley.callCount(), 9u);
    EXPECT_EQ(takesPlayed(foley, Cue::uiGlassConfirm), (std::vector<int>{-1}));
    EXPECT_EQ(foley.roundRobinCursor(Cue::uiGlassConfirm), 0);

    foley.setMuted(false);
    foley.play(Cue::uiGlassConfirm);
    ASSERT_TRUE(foley.hasAudioGraph());
    EXPECT_EQ(foley.audioGraph()->targetLowPassHz(), 12000.0f);
}

TEST(KorvanaSoundFab3Foley, TheGraphStartsInTheCurrentSpaceAndFollowsIt)
{
    KorvanaSoundFab3Foley foley;
    EXPECT_EQ(foley.acousticSpace(), Space::studioIndoor);
    foley.setAcousticSpace(Space::muffledInterior);
    EXPECT_FALSE(foley.hasAudioGraph());
    foley.play(Cue::softCloseLatch, Haptic::softClick);
    ASSERT_TRUE(foley.hasAudioGraph());
    const FoleyGraph* graph = foley.audioGraph();
    EXPECT_EQ(graph->currentLowPassHz(), 800.0f);
    EXPECT_EQ(graph->currentWetDryPercent(), 34.0f);

    foley.setAcousticSpace(Space::outdoorOpen);
    EXPECT_EQ(graph->targetLowPassHz(), 15575.0f);
    EXPECT_EQ(graph->targetWetDryPercent(), 8.0f);
    foley.play(Cue::softCloseLatch);
    EXPECT_EQ(foley.audioGraph(), graph) << "the graph is never rebuilt";
}

TEST(KorvanaSoundFab3Foley, PlayAllocatesNothing)
{
    KorvanaSoundFab3Foley foley;
    foley.play(Cue::uiGlassConfirm, Haptic::successChime);  // builds the graph
    if (std::getenv("PULSE_SERVER")) {  // the test command runs a sound server: sound must be on
        EXPECT_TRUE(foley.isOutputRunning());
    }
    const long before = korvana::testing::threadAllocationCount();
    for (int i = 0; i < 40; ++i) {
        foley.play(kSoundFab3FoleyCues[size_t(i % 8)].cue, Haptic::softClick);
        foley.setAcousticSpace(kSoundFabAcousticSpaces[size_t(i % 4)].space);
    }
    EXPECT_EQ(korvana::testing::threadAllocationCount() - before, 0);
    // The counter itself works.
    const long beforeString = korvana::testing::threadAllocationCount();
    auto text = std::make_unique<std::string>(1000, 'x');
    EXPECT_GT(korvana::testing::threadAllocationCount(), beforeString);
}

TEST(KorvanaSoundFab3Foley, BuildAllPoolsAgainLeavesThePoolsAlone)
{
    KorvanaSoundFab3Foley foley;
    const float* before = foley.pools().of(Cue::rainRoof)[2].left.data();
    const auto report = foley.buildAllPools();
    EXPECT_EQ(report.totalBuffers, 32);
    EXPECT_TRUE(report.roundRobinVarianceNonZero);
    EXPECT_EQ(foley.pools().of(Cue::rainRoof)[2].left.data(), before);
}

TEST(KorvanaFoleyPlayer, NamesFromQmlReachTheSharedEngine)
{
    KorvanaFoleyPlayer player;
    QSignalSpy muted(&player, &KorvanaFoleyPlayer::mutedChanged);
    QSignalSpy space(&player, &KorvanaFoleyPlayer::acousticSpaceChanged);
    player.setMuted(true);
    player.setMuted(true);
    EXPECT_EQ(muted.count(), 1);
    auto& shared = KorvanaSoundFab3Foley::shared();
    EXPECT_TRUE(shared.isMuted());

    struct Case { const char* cue; const char* haptic; bool calls; std::optional<Haptic> carried; };
    const Case cases[] = {
        {"uiGlassConfirm", "successChime", true, Haptic::successChime},
        {"softCloseLatch", "", true, std::nullopt},
        {"subBassThump", "noSuchHaptic", true, std::nullopt},
        {"thunderClap", "softClick", false, std::nullopt},
        {"", "", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto before = shared.callCount();
        player.play(QString::fromUtf8(c.cue), QString::fromUtf8(c.haptic));
        ASSERT_EQ(shared.callCount(), before + (c.calls ? 1 : 0)) << c.cue;
        if (c.calls) {
            const FoleyCall last = shared.recentCalls().back();
            EXPECT_EQ(rawValue(last.cue), c.cue);
            EXPECT_EQ(last.haptic, c.carried) << c.cue;
        }
    }

    player.setAcousticSpace(QStringLiteral("muffledInterior"));
    player.setAcousticSpace(QStringLiteral("muffledInterior"));
    player.setAcousticSpace(QStringLiteral("cathedral"));
    EXPECT_EQ(space.count(), 1);
    EXPECT_EQ(player.acousticSpace(), QStringLiteral("muffledInterior"));
    EXPECT_EQ(shared.acousticSpace(), Space::muffledInterior);
}

}  // namespace
}  // namespace korvana
