// SPDX-License-Identifier: GPL-3.0-or-later
#include "theater/cinequill_store.h"

#include "core/testing/allocation_counter.h"
#include "core/testing/german_locale.h"

#include "foley/korvana_sound_fab3_foley.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>


namespace cinequill {
namespace {

// Independent restatement of the room's optics, used to check the store's figures.
double widthFt(double diagonal) { return diagonal * 0.8716 / 12.0; }
// Restates the store's angle as twice the arctangent of half the width over the seat distance. For
// 135 inches the width is 135 × 0.8716 / 12 = 9.8055 ft, and a 12 ft seat gives about 44.44°.
double angleDeg(double diagonal, double seat)
{
    return 2.0 * std::atan(widthFt(diagonal) / 2.0 / std::max(seat, 4.0)) * 180.0 / M_PI;
}

TEST(CinequillStore, FreshStore)
{
    CinequillStore s;
    EXPECT_EQ(s.screenDiagonalInches(), 135.0);
    EXPECT_EQ(s.seatingDistanceFt(), 12.0);
    EXPECT_EQ(s.throwRatio(), 1.38);
    EXPECT_TRUE(s.blackoutMode());
    EXPECT_TRUE(s.reclinersExtended());
    EXPECT_TRUE(s.showAtmosCones());
    // The banner a fresh store shows before any operation has run.
    EXPECT_EQ(s.statusBanner(), QStringLiteral("7.1.4 Dolby Atmos · 40° THX Reference FOV"));
    EXPECT_NEAR(s.screenWidthFt(), 9.8055, 1e-4);
    // 9.8055 ft of width times a throw ratio of 1.38 gives about 13.53 ft.
    EXPECT_NEAR(s.requiredThrowDistanceFt(), 13.53, 0.005);
    EXPECT_NEAR(s.viewingAngleDeg(), 44.44, 0.01);
    EXPECT_NEAR(s.viewingAngleDeg(), angleDeg(135, 12), 1e-9);
    EXPECT_TRUE(s.isTHXOptimal());
    EXPECT_EQ(s.ansiContrastLabel(), QStringLiteral("420:1 Reference"));
    // A fresh store's spring is already moving toward its 0.72 rad target: the angle sits just
    // below the target, with a small velocity.
    EXPECT_NEAR(s.reclinerAngleRad(), 0.719f, 0.001f);
    EXPECT_NEAR(s.reclinerSpring().angularVelocity, 0.21f, 0.01f);
    EXPECT_EQ(s.reclinerSpring().targetAngleRad, 0.72f);
}

TEST(CinequillStore, DerivedValuesFollowTheRoom)
{
    struct Case { double diagonal, seat, throwRatio; };
    // The cases cover both range ends, a short (0.9) and a long (2.0) throw, and the 4 ft seat
    // floor. For example, 100 inches at 8 ft gives about 48.9°, outside the band, while 165 inches
    // at 18 ft gives about 36.8°, inside it.
    const Case cases[] = {{100, 8, 1.38}, {165, 18, 1.38}, {150, 10.5, 0.9}, {120, 4, 2.0}, {137.5, 13, 1.38}};
    for (const auto& c : cases) {
        CinequillStore s;
        s.setScreenDiagonalInches(c.diagonal);
        s.setSeatingDistanceFt(c.seat);
        s.setThrowRatio(c.throwRatio);
        EXPECT_NEAR(s.screenWidthFt(), widthFt(c.diagonal), 1e-12);
        EXPECT_NEAR(s.requiredThrowDistanceFt(), widthFt(c.diagonal) * c.throwRatio, 1e-12);
        EXPECT_NEAR(s.viewingAngleDeg(), angleDeg(c.diagonal, c.seat), 1e-9);
        const double a = angleDeg(c.diagonal, c.seat);
        // The THX band is 36° to 45°, inclusive at both ends.
        EXPECT_EQ(s.isTHXOptimal(), a >= 36 && a <= 45) << c.diagonal << " / " << c.seat;
    }
}

TEST(CinequillStore, SeatingCloserThanFourFeetCountsAsFour)
{
    CinequillStore s;
    s.setSeatingDistanceFt(4.0);
    const double atFour = s.viewingAngleDeg();
    // Every seat below 4 ft uses 4 ft, so zero does not divide by zero and a negative distance
    // does not flip the angle's sign.
    for (double seat : {3.99, 2.0, 0.0, -5.0}) {
        s.setSeatingDistanceFt(seat);
        EXPECT_EQ(s.viewingAngleDeg(), atFour) << seat;
    }
}

// Finds a seating distance at which the store's angle is exactly `degrees`, by walking the
// doubles around the analytic answer.
double seatGivingExactly(CinequillStore& s, double degrees)
{
    // Inverts the angle formula: half the width over the tangent of half the angle. For 135 inches
    // at 40° this gives 4.90275 / 0.36397, about 13.47 ft.
    double seat = widthFt(s.screenDiagonalInches()) / 2.0 / std::tan(degrees / 2.0 * M_PI / 180.0);
    double lo = seat, hi = seat;
    // Rounding inside atan can leave the analytic seat one step off the exact angle. So this
    // checks each representable double outward in both directions, giving up after 100000 steps.
    for (int i = 0; i < 100000; ++i) {
        for (double candidate : {lo, hi}) {
            s.setSeatingDistanceFt(candidate);
            if (s.viewingAngleDeg() == degrees)
                return candidate;
        }
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, 100.0);
    }
    // NaN marks that no seat gave the exact angle, and the caller asserts on it.
    return std::numeric_limits<double>::quiet_NaN();
}

TEST(CinequillStore, THXBandIsInclusive)
{
    for (double bound : {36.0, 45.0}) {
        CinequillStore s;
        const double seat = seatGivingExactly(s, bound);
        ASSERT_FALSE(std::isnan(seat)) << "no seat gives exactly " << bound;
        s.setSeatingDistanceFt(seat);
        EXPECT_EQ(s.viewingAngleDeg(), bound);
        EXPECT_TRUE(s.isTHXOptimal()) << bound;
    }
    CinequillStore s;
    // A slightly longer distance gives a slightly smaller angle, just under the lower bound.
    s.setSeatingDistanceFt(seatGivingExactly(s, 36.0) * 1.0001);  // a hair narrower
    EXPECT_LT(s.viewingAngleDeg(), 36.0);
    EXPECT_FALSE(s.isTHXOptimal());
    s.setSeatingDistanceFt(seatGivingExactly(s, 45.0) * 0.9999);  // a hair wider
    EXPECT_GT(s.viewingAngleDeg(), 45.0);
    EXPECT_FALSE(s.isTHXOptimal());
    // Every comparison with NaN is false, so a NaN diagonal is never in the band.
    s.setScreenDiagonalInches(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(s.isTHXOptimal());
}

TEST(CinequillStore, ToggleActionsAndBanners)
{
    CinequillStore s;
    s.toggleBlackout();
    EXPECT_FALSE(s.blackoutMode());
    EXPECT_EQ(s.statusBanner(), QStringLiteral("Room Lights On · Wall Glare Active (68:1)"));
    EXPECT_EQ(s.ansiContrastLabel(), QStringLiteral("68:1 Glare Wash"));
    s.toggleBlackout();
    EXPECT_TRUE(s.blackoutMode());
    EXPECT_EQ(s.statusBanner(), QStringLiteral("Cinema Blackout On · 420:1 ANSI Contrast"));

    s.toggleRecliners();
    EXPECT_FALSE(s.reclinersExtended());
    EXPECT_EQ(s.statusBanner(), QStringLiteral("Recliners Upright"));
    // Turning the recliners off changes only the flag and the banner. The spring's target follows
    // at the next step.
    EXPECT_EQ(s.reclinerSpring().targetAngleRad, 0.72f) << "retracting leaves the target to the next step";
    s.step(1.0f / 60.0f);
    EXPECT_EQ(s.reclinerSpring().targetAngleRad, 0.0f);
    s.toggleRecliners();
    EXPECT_TRUE(s.reclinersExtended());
    EXPECT_EQ(s.reclinerSpring().targetAngleRad, 0.72f);
    EXPECT_EQ(s.statusBanner(), QStringLiteral("Motorized Recliners Extended · 24\" Rear Buffer"));

    s.toggleAtmos();
    EXPECT_FALSE(s.showAtmosCones());
    EXPECT_EQ(s.statusBanner(), QStringLiteral("Atmos Acoustic Rays Hidden"));
    s.toggleAtmos();
    EXPECT_TRUE(s.showAtmosCones());
    EXPECT_EQ(s.statusBanner(), QStringLiteral("7.1.4 Dolby Atmos Height Dispersion Active"));
}

TEST(CinequillStore, CalibrationSeatsForFortyDegrees)
{
    struct Case { double diagonal; double seat; const char* banner; };
    // Calibration seats the viewer at 40° and clamps the seat to 8 to 18 ft. For 60 inches, the
    // width is 4.358 ft and the 40° seat would be 5.99 ft, so 8 ft is used, and the throw is 4.358
    // × 1.38, shown as 6.0. For 250 inches, the 40° seat would be 24.9 ft, so 18 ft is used, and
    // the throw is 25.058, shown as 25.1.
    const Case cases[] = {
        {135, 13.47, "THX 40° Calibrated · Sit 13.5 ft · Throw 13.5 ft"},
        {165, 16.46, "THX 40° Calibrated · Sit 16.5 ft · Throw 16.5 ft"},
        {100, 9.98, "THX 40° Calibrated · Sit 10.0 ft · Throw 10.0 ft"},
        {60, 8.0, "THX 40° Calibrated · Sit 8.0 ft · Throw 6.0 ft"},     // floor
        {250, 18.0, "THX 40° Calibrated · Sit 18.0 ft · Throw 25.1 ft"},  // ceiling
    };
    for (const auto& c : cases) {
        CinequillStore s;
        s.setScreenDiagonalInches(c.diagonal);
        s.calibrateReferenceThrow();
        EXPECT_NEAR(s.seatingDistanceFt(), c.seat, 0.005) << c.diagonal;
        EXPECT_EQ(s.statusBanner(), QString::fromUtf8(c.banner));
        // Calibration moves only the seat, never the throw ratio.
        EXPECT_EQ(s.throwRatio(), 1.38);
    }
    CinequillStore s;
    s.calibrateReferenceThrow();
    EXPECT_NEAR(s.viewingAngleDeg(), 40.0, 1e-9);
    EXPECT_TRUE(s.isTHXOptimal());
}

TEST(CinequillStore, CalibrationBannerReadsTheSameInAGermanLocale)
{
    korvana::testing::GermanLocale german;
    ASSERT_TRUE(german.ok()) << german.missing();
    CinequillStore s;
    s.calibrateReferenceThrow();
    // A German locale writes decimals with a comma, but the banner must still show a point.
    EXPECT_EQ(s.statusBanner(), QStringLiteral("THX 40° Calibrated · Sit 13.5 ft · Throw 13.5 ft"));
}

TEST(CinequillStore, VoiceActionsDispatchLikeTheButtons)
{
    struct Case { const char* id; bool blackout, recliners, atmos; double seat; };
    // Action ids match exactly. A different case, a trailing space, an unknown id or an empty id
    // all leave the store as it was.
    const Case cases[] = {
        {"toggle_blackout", false, true, true, 12.0},
        {"toggle_recliners", true, false, true, 12.0},
        {"toggle_atmos", true, true, false, 12.0},
        {"calibrate_throw", true, true, true, 13.47},
        {"", true, true, true, 12.0},
        {"Toggle_Blackout", true, true, true, 12.0},
        {"start_timer", true, true, true, 12.0},
        {"toggle_blackout ", true, true, true, 12.0},
    };
    for (const auto& c : cases) {
        CinequillStore voiced, pressed;
        voiced.handleVoiceAction(QString::fromUtf8(c.id));
        EXPECT_EQ(voiced.blackoutMode(), c.blackout) << c.id;
        EXPECT_EQ(voiced.reclinersExtended(), c.recliners) << c.id;
        EXPECT_EQ(voiced.showAtmosCones(), c.atmos) << c.id;
        EXPECT_NEAR(voiced.seatingDistanceFt(), c.seat, 0.005) << c.id;
    }
    CinequillStore voiced, pressed;
    voiced.handleVoiceAction(QStringLiteral("toggle_blackout"));
    pressed.toggleBlackout();
    EXPECT_EQ(voiced.statusBanner(), pressed.statusBanner());
}

TEST(CinequillStore, EqualAssignmentNotifiesNobodyButOperationsAlwaysDo)
{
    CinequillStore s;
    QSignalSpy diagonal(&s, &CinequillStore::screenDiagonalInchesChanged);
    QSignalSpy seat(&s, &CinequillStore::seatingDistanceFtChanged);
    QSignalSpy angle(&s, &CinequillStore::viewingAngleChanged);
    QSignalSpy blackout(&s, &CinequillStore::blackoutModeChanged);
    QSignalSpy banner(&s, &CinequillStore::statusBannerChanged);
    QSignalSpy spring(&s, &CinequillStore::reclinerSpringChanged);

    s.setScreenDiagonalInches(135.0);
    s.setSeatingDistanceFt(12.0);
    s.setBlackoutMode(true);
    // Setting the banner to its own text sends no signal either.
    s.setStatusBanner(s.statusBanner());
    EXPECT_EQ(diagonal.count() + seat.count() + angle.count() + blackout.count() + banner.count(), 0);

    s.setScreenDiagonalInches(140.0);
    EXPECT_EQ(diagonal.count(), 1);
    EXPECT_EQ(angle.count(), 1);
    EXPECT_EQ(banner.count(), 0) << "a slider does not change the banner";

    // Calibrating twice lands on the same seat; the operation notifies anyway.
    s.calibrateReferenceThrow();
    s.calibrateReferenceThrow();
    // Both calls land on the same seat, yet each one notifies, because an operation always reports
    // itself.
    EXPECT_EQ(seat.count(), 2);
    EXPECT_EQ(banner.count(), 2);

    s.step(0.016f);
    s.step(0.016f);
    // Each step reports the spring, even when nothing visible moves.
    EXPECT_EQ(spring.count(), 2);
}

TEST(CinequillStore, StepClampsTheFrameTime)
{
    struct Case { float dt; float equivalent; };
    // The frame time is held within 0.004 to 0.033 s. Zero and negative times step as 0.004, and a
    // full second steps as 0.033.
    const Case cases[] = {{1.0f, 0.033f}, {0.0f, 0.004f}, {-1.0f, 0.004f}, {0.002f, 0.004f}, {0.02f, 0.02f}};
    for (const auto& c : cases) {
        CinequillStore a;
        // A fresh store already has its recliners out, so this toggle retracts them. The next step
        // then sets a new target, which gives the spring somewhere to move.
        a.toggleRecliners();
        korvana::HydraulicDoorSpring expected = a.reclinerSpring();
        a.step(c.dt);
        expected.step(c.equivalent, false);
        EXPECT_EQ(a.reclinerSpring(), expected) << c.dt;
    }
}

TEST(CinequillStore, StepDoesNotAllocate)
{
    CinequillStore s;
    // The first step is excluded, so any one-time setup does not count toward the total.
    s.step(0.016f);  // warm up
    const long before = korvana::testing::threadAllocationCount();
    for (int i = 0; i < 1000; ++i)
        s.step(0.016f);
    EXPECT_EQ(korvana::testing::threadAllocationCount() - before, 0);
    // The counter itself works.
    const long beforeString = korvana::testing::threadAllocationCount();
    auto text = std::make_unique<std::string>(1000, 'x');
    EXPECT_GT(korvana::testing::threadAllocationCount(), beforeString);
}

// A tapped quick command reaches the store as a resolution, from C++ or from QML as a map.
TEST(CinequillStore, ResolvedQuickCommandsRunTheirActions)
{
    // Each quick command is run three ways: as a parsed resolution, as the map that QML sends
    // through the meta-object system, and as a plain action id.
    for (auto phrase : korvana::quickCommands(korvana::VoiceAppDomain::cinequill)) {
        const auto r = korvana::KorvanaVoiceIntentParser::parse(phrase, korvana::VoiceAppDomain::cinequill);
        CinequillStore direct, fromQml, pressed;
        direct.handleVoice(r);
        QVariantMap map{{QStringLiteral("actionID"), QString::fromStdString(r.actionID)}};
        // This fails if handleVoice cannot be invoked by name with a QVariantMap.
        ASSERT_TRUE(QMetaObject::invokeMethod(&fromQml, "handleVoice", Q_ARG(QVariantMap, map)));
        pressed.handleVoiceAction(QString::fromStdString(r.actionID));
        for (const CinequillStore* s : {&direct, &fromQml}) {
            EXPECT_EQ(s->statusBanner(), pressed.statusBanner()) << phrase;
            EXPECT_EQ(s->blackoutMode(), pressed.blackoutMode()) << phrase;
            EXPECT_EQ(s->reclinersExtended(), pressed.reclinersExtended()) << phrase;
            EXPECT_EQ(s->showAtmosCones(), pressed.showAtmosCones()) << phrase;
        }
        // Every quick command must change the banner, so none of them can do nothing unnoticed.
        EXPECT_NE(pressed.statusBanner(), CinequillStore().statusBanner()) << phrase;
    }
}

// The calls the store made on its foley engine, in order, as "play:cue/haptic" and "space:name".
std::vector<std::string> soundCalls(const korvana::KorvanaSoundFab3Foley& foley)
{
    std::vector<std::string> out;
    for (const auto& c : foley.recentCalls()) {
        if (c.kind == korvana::FoleyCall::Kind::play)
            out.push_back("play:" + std::string(korvana::rawValue(c.cue)) + "/"
                          + (c.haptic ? std::string(korvana::rawValue(*c.haptic)) : "none"));
        else
            out.push_back("space:" + std::string(korvana::rawValue(c.space)));
    }
    return out;
}

// A real engine, kept quiet: the store's cues are what is under test here, not the speakers.
struct QuietFoley : korvana::KorvanaSoundFab3Foley {
    // Muted, so the engine still records each call but plays nothing.
    QuietFoley() { setMuted(true); }
};

TEST(CinequillStoreSound, EachToggleSwitchesTheSpaceAndPlaysItsCue)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        void (CinequillStore::*action)();
        Calls first, second;
    };
    // Only blackout switches the acoustic space. Starting from blackout on, the first toggle gives
    // studioIndoor and the second gives muffledInterior, each followed by the same cue.
    const Case cases[] = {
        {"blackout", &CinequillStore::toggleBlackout,
         {"space:studioIndoor", "play:softCloseLatch/softClick"},
         {"space:muffledInterior", "play:softCloseLatch/softClick"}},
        {"recliners", &CinequillStore::toggleRecliners, {"play:hydraulicDoor/heavyLatch"}, {"play:hydraulicDoor/heavyLatch"}},
        {"atmos", &CinequillStore::toggleAtmos, {"play:subBassThump/beatPulse"}, {"play:subBassThump/beatPulse"}},
    };
    for (const auto& c : cases) {
        QuietFoley foley;
        CinequillStore s(foley);
        EXPECT_EQ(foley.callCount(), 0u) << "construction is silent";
        (s.*c.action)();
        EXPECT_EQ(soundCalls(foley), c.first) << c.name;
        (s.*c.action)();
        Calls both = c.first;
        both.insert(both.end(), c.second.begin(), c.second.end());
        EXPECT_EQ(soundCalls(foley), both) << c.name;
    }
    QuietFoley foley;
    CinequillStore s(foley);
    s.toggleBlackout();
    s.toggleBlackout();
    // After two toggles, blackout is on again and so is the muffled space.
    EXPECT_EQ(foley.acousticSpace(), korvana::SoundFabAcousticSpace::muffledInterior);
    EXPECT_TRUE(s.blackoutMode());
}

TEST(CinequillStoreSound, CuesSoundBeforeTheBannerChanges)
{
    QuietFoley foley;
    CinequillStore s(foley);
    std::vector<size_t> callsWhenBannerChanged;
    QObject::connect(&s, &CinequillStore::statusBannerChanged, [&] { callsWhenBannerChanged.push_back(foley.callCount()); });
    s.toggleBlackout();
    s.toggleRecliners();
    // The blackout toggle makes two calls, the space and then the cue, before its banner changes.
    // The recliner toggle adds one more, making three.
    EXPECT_EQ(callsWhenBannerChanged, (std::vector<size_t>{2, 3}));
}

TEST(CinequillStoreSound, QuietActions)
{
    QuietFoley foley;
    CinequillStore s(foley);
    s.calibrateReferenceThrow();
    s.handleVoiceAction(QStringLiteral("calibrate_throw"));
    s.handleVoiceAction(QStringLiteral("start_timer"));
    s.handleVoiceAction(QString());
    s.step(0.016f);
    // What a blueprint import does: plain assignments, even of the blackout flag.
    s.setBlackoutMode(false);
    s.setReclinersExtended(false);
    s.setShowAtmosCones(false);
    s.setScreenDiagonalInches(150);
    s.setSeatingDistanceFt(10);
    EXPECT_EQ(foley.callCount(), 0u);
    // No call was made, so the engine keeps its starting space. Setting the blackout flag directly
    // does not switch it.
    EXPECT_EQ(foley.acousticSpace(), korvana::SoundFabAcousticSpace::studioIndoor);

    // A voice command plays exactly what its button plays.
    s.handleVoiceAction(QStringLiteral("toggle_atmos"));
    EXPECT_EQ(soundCalls(foley), (std::vector<std::string>{"play:subBassThump/beatPulse"}));
}

}  // namespace
}  // namespace cinequill
