// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker layouts: where the recommended placement puts each role, what an opaque screen
// hides, which heads stand in the way, and that the placement always fits its room.
#include "planner/plan_json.h"
#include "planner/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace cinequill::planner {
namespace {

using R = SpeakerRole;

double below(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

double above(double x)
{
    return std::nextafter(x, std::numeric_limits<double>::infinity());
}

const SeatReport& seatAt(const PlanReport& report, int row, int seat)
{
    for (const auto& s : report.seats) {
        if (s.row == row && s.seat == seat)
            return s;
    }
    throw std::runtime_error("no such seat");
}

const SeatSpeakerReport& heard(const SeatReport& seat, SpeakerRole role)
{
    for (const auto& s : seat.speakers) {
        if (s.role == role)
            return s;
    }
    throw std::runtime_error("no such speaker");
}

TEST(SpeakerLayouts, NamesRolesAndOrder)
{
    struct Case {
        SpeakerLayout layout;
        const char* name;
        const char* roles;
    };
    const Case cases[] = {
        {SpeakerLayout::Layout5_1, "5.1", "FL C FR SL SR"},
        {SpeakerLayout::Layout5_1_2, "5.1.2", "FL C FR SL SR TML TMR"},
        {SpeakerLayout::Layout5_1_4, "5.1.4", "FL C FR SL SR TFL TFR TRL TRR"},
        {SpeakerLayout::Layout7_1, "7.1", "FL C FR SL SR BL BR"},
        {SpeakerLayout::Layout7_1_2, "7.1.2", "FL C FR SL SR BL BR TML TMR"},
        {SpeakerLayout::Layout7_1_4, "7.1.4", "FL C FR SL SR BL BR TFL TFR TRL TRR"},
        {SpeakerLayout::Layout9_1_6, "9.1.6", "FL C FR FWL FWR SL SR BL BR TFL TFR TML TMR TRL TRR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layoutName(c.layout), c.name);
        EXPECT_EQ(layoutFromName(c.name), c.layout);
        EXPECT_EQ(layoutRoleNames(c.layout), c.roles);
    }
    EXPECT_EQ(layoutFromName("7.2.4"), std::nullopt);
    EXPECT_EQ(layoutFromName(""), std::nullopt);
    EXPECT_EQ(Plan{}.speakerLayout, SpeakerLayout::Layout7_1_4);
    // The role order every list follows is the order of the largest layout.
    const auto all = layoutRoles(SpeakerLayout::Layout9_1_6);
    ASSERT_EQ(all.size(), kSpeakerRoles.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], kSpeakerRoles[i]);
        EXPECT_EQ(roleFromName(roleName(all[i])), all[i]);
    }
}

// The recommended placement of every layout in the default room, seen from the main listening
// position (row 1's middle seat, eyes 1.02 m up, 3.6576 m from the screen), against angles worked
// out by hand: the front pair 30° off the axis at ear height; the centre under the opaque image
// (0.46 m up, 0.56 m below the eyes); the wides 55° off; the side pair 10° behind the listener
// with a back pair and 20° behind without, 0.6 m above the eyes, 3.0 m to the side; the back
// pair 35° off the back wall, 0.1 m in front of it; front and rear heights 45° off the axis and
// 45° up; the top middles 75° up, beside the listener.
TEST(SpeakerLayouts, RecommendedSpeakersSitAtTheirAnglesFromTheMainListeningPosition)
{
    const double centreDown = -8.704723;  // atan(0.56 / 3.6576)
    const double side7 = 11.142441;       // atan(0.6 / (3.0 / cos 10°))
    const double side5 = 10.643926;       // atan(0.6 / (3.0 / cos 20°))
    const double back = 7.684852;         // atan(0.6 / (3.6424 / cos 35°))
    struct Aim {
        SpeakerRole role;
        double azimuth, elevation;
    };
    struct Case {
        SpeakerLayout layout;
        std::vector<Aim> aims;
    };
    const Aim fl{R::FL, -30, 0}, c{R::C, 0, centreDown}, fr{R::FR, 30, 0};
    const Aim sl5{R::SL, -110, side5}, sr5{R::SR, 110, side5}, sl7{R::SL, -100, side7}, sr7{R::SR, 100, side7};
    const Aim bl{R::BL, -145, back}, br{R::BR, 145, back};
    const Aim tfl{R::TFL, -45, 45}, tfr{R::TFR, 45, 45}, trl{R::TRL, -135, 45}, trr{R::TRR, 135, 45};
    const Aim tml{R::TML, -90, 75}, tmr{R::TMR, 90, 75};
    const Case cases[] = {
        {SpeakerLayout::Layout5_1, {fl, c, fr, sl5, sr5}},
        {SpeakerLayout::Layout5_1_2, {fl, c, fr, sl5, sr5, tml, tmr}},
        {SpeakerLayout::Layout5_1_4, {fl, c, fr, sl5, sr5, tfl, tfr, trl, trr}},
        {SpeakerLayout::Layout7_1, {fl, c, fr, sl7, sr7, bl, br}},
        {SpeakerLayout::Layout7_1_2, {fl, c, fr, sl7, sr7, bl, br, tml, tmr}},
        {SpeakerLayout::Layout7_1_4, {fl, c, fr, sl7, sr7, bl, br, tfl, tfr, trl, trr}},
        {SpeakerLayout::Layout9_1_6,
         {fl, c, fr, {R::FWL, -55, 0}, {R::FWR, 55, 0}, sl7, sr7, bl, br, tfl, tfr, tml, tmr, trl, trr}},
    };
    for (const auto& cs : cases) {
        Plan plan;
        plan.speakerLayout = cs.layout;
        const auto speakers = recommendedLayout(plan);
        ASSERT_EQ(speakers.size(), cs.aims.size()) << layoutName(cs.layout);
        const Point3 mlp = mainListeningPosition(plan);
        const PlanReport report = computeReport(plan);
        const SeatReport& mlpSeat = seatAt(report, 1, 2);
        ASSERT_EQ((Point3{mlpSeat.xM, mlpSeat.yM, mlpSeat.eyeZM}), mlp);
        for (std::size_t i = 0; i < speakers.size(); ++i) {
            const Aim& aim = cs.aims[i];
            const std::string where = std::string(layoutName(cs.layout)) + " " + std::string(roleName(aim.role));
            ASSERT_EQ(speakers[i].role, aim.role) << where;
            const Direction d = directionFrom(mlp, {speakers[i].xM, speakers[i].yM, speakers[i].zM});
            EXPECT_NEAR(d.azimuthDeg, aim.azimuth, 1e-6) << where;
            EXPECT_NEAR(d.elevationDeg, aim.elevation, 1e-6) << where;
            // In range, clear of every head and not behind the image, from the seat it aims at.
            EXPECT_TRUE(heard(mlpSeat, aim.role).ok) << where;
        }
        EXPECT_FALSE(validatePlan(plan)) << layoutName(cs.layout);
    }
}

TEST(SpeakerLayouts, FrontPairAimedAtTheEdgeOfItsRangeCountsAsInRange)
{
    // FL/FR are placed at exactly 30°, the edge of their range; the angle read back from the
    // placed position lands a few ulps either side of it depending on the distance.
    int pastTheEdge = 0;
    for (int cm = 250; cm <= 520; ++cm) {
        Plan plan;
        plan.seating.firstRowM = cm / 100.0;
        const auto speakers = recommendedLayout(plan);
        const Point3 mlp = mainListeningPosition(plan);
        const PlanReport report = computeReport(plan);
        const SeatReport& mlpSeat = seatAt(report, 1, 2);
        for (const auto& speaker : speakers) {
            if (speaker.role != R::FL && speaker.role != R::FR)
                continue;
            const Direction d = directionFrom(mlp, {speaker.xM, speaker.yM, speaker.zM});
            pastTheEdge += std::abs(d.azimuthDeg) > 30;
            EXPECT_TRUE(heard(mlpSeat, speaker.role).inRange) << cm << " cm, " << roleName(speaker.role);
        }
    }
    // The sweep does reach positions whose angle reads past 30°, or it shows nothing.
    EXPECT_GT(pastTheEdge, 0);
}

TEST(SpeakerLayouts, RecommendedSpeakersKeepInsideSmallRooms)
{
    // A short, narrow room with the seats near its back: unclamped, the rear heights would stand
    // behind the back wall (3.4 + 1.38·sin 45° = 4.376 m), the front heights and the front pair
    // beyond the side walls.
    Plan plan;
    plan.speakerLayout = SpeakerLayout::Layout9_1_6;
    plan.room = {4.2, 2.0, 2.4, 0.3};
    plan.screen.diagonalIn = 80;
    plan.screen.bottomM = 0.3;
    plan.projector.lensHeightM = 2.3;
    plan.seating.firstRowM = 3.4;
    plan.seating.rows = 1;
    plan.seating.seatWidthM = 0.6;
    ASSERT_EQ(validatePlan(plan), std::nullopt);
    const auto speakers = recommendedLayout(plan);
    ASSERT_EQ(speakers.size(), 15u);
    const auto at = [&](SpeakerRole role) {
        for (const auto& s : speakers) {
            if (s.role == role)
                return s;
        }
        throw std::runtime_error("no such speaker");
    };
    const double back = plan.room.lengthM - 0.1;
    EXPECT_EQ(at(R::TRL), (PlanSpeaker{R::TRL, 0.1, back, 2.4}));
    EXPECT_EQ(at(R::TRR), (PlanSpeaker{R::TRR, 2.0 - 0.1, back, 2.4}));
    EXPECT_EQ(at(R::TFL).xM, 0.1);
    EXPECT_EQ(at(R::FL).xM, 0.2);
    EXPECT_EQ(at(R::FR).xM, 2.0 - 0.2);
    plan.speakers = speakers;
    EXPECT_EQ(validatePlan(plan), std::nullopt);
}

// Any room people can sit in, screen, projector and seating, drawn at random.
Plan randomPlan(std::mt19937& random)
{
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (;;) {
        Plan plan;
        plan.room = {uniform(3, 12), uniform(2.5, 9), uniform(2.2, 4.5), uniform(0.2, 0.8)};
        plan.screen.diagonalIn = uniform(60, 200);
        plan.screen.aspect = uniform(1.33, 2.4);
        plan.screen.bottomM = uniform(0, 1.0);
        plan.screen.acousticallyTransparent = whole(0, 1) == 1;
        plan.projector.lensHeightM = uniform(0.5, plan.room.heightM);
        plan.seating.rows = whole(1, 4);
        plan.seating.seatsPerRow = whole(1, 6);
        plan.seating.seatWidthM = uniform(0.5, 1.0);
        plan.seating.firstRowM = uniform(1.5, 6);
        plan.seating.rowPitchM = uniform(0.9, 2.0);
        plan.seating.risersM.clear();
        for (int r = 0; r < plan.seating.rows; ++r)
            plan.seating.risersM.push_back(uniform(0, 0.9));
        plan.seating.eyeUprightM = uniform(0.9, 1.2);
        plan.seating.primaryRow = whole(1, plan.seating.rows);
        plan.speakerLayout = kSpeakerLayouts[static_cast<std::size_t>(whole(0, 6))];
        if (!validatePlan(plan))
            return plan;
    }
}

// The placement written into the plan as its own speakers is a plan like any other: valid, and
// the same after a trip through its file.
TEST(SpeakerLayouts, RecommendedSpeakersWrittenBackAreAValidPlan)
{
    std::mt19937 random(20240611);
    for (int i = 0; i < 600; ++i) {
        Plan plan = randomPlan(random);
        plan.speakers = recommendedLayout(plan);
        ASSERT_EQ(validatePlan(plan), std::nullopt) << "plan " << i << ": " << *writePlanJson(plan);
        const auto back = readPlanJson(*writePlanJson(plan));
        ASSERT_TRUE(back.plan) << back.error;
        EXPECT_EQ(*back.plan, plan);
        // An opaque image with room under it has the centre below it, never behind it.
        if (!plan.screen.acousticallyTransparent && plan.screen.bottomM > 0.25) {
            const auto& c = plan.speakers[1];
            ASSERT_EQ(c.role, R::C);
            EXPECT_FALSE(behindImage(screenGeometry(plan), {c.xM, c.yM, c.zM})) << *writePlanJson(plan);
        }
    }
}

TEST(SpeakerLayouts, AnOpaqueScreenHidesTheSpeakersBehindItsImage)
{
    // Image 2 m wide and 1 m high from 0.5 m, centred on x = 3: hidden from x 1.95 to 4.05 and
    // z 0.45 to 1.55, up to 0.05 m in front of the wall, edges included.
    const ScreenGeometry image{2, 1, 0.5, 1.5, 3};
    struct Place {
        Point3 at;
        bool hidden;
    };
    const Place places[] = {
        {{3, 0, 1}, true},
        {{3, 0.05, 1}, true},
        {{3, above(0.05), 1}, false},
        {{3 - 1 - 0.05, 0, 1}, true},
        {{below(3 - 1 - 0.05), 0, 1}, false},
        {{3 + 1 + 0.05, 0, 1}, true},
        {{above(3 + 1 + 0.05), 0, 1}, false},
        {{3, 0, 0.5 - 0.05}, true},
        {{3, 0, below(0.5 - 0.05)}, false},
        {{3, 0, 1.5 + 0.05}, true},
        {{3, 0, above(1.5 + 0.05)}, false},
    };
    for (const auto& p : places)
        EXPECT_EQ(behindImage(image, p.at), p.hidden) << p.at.x << " " << p.at.y << " " << p.at.z;

    // The centre speaker of the default room, recommended or placed by hand, with either screen.
    struct Case {
        const char* what;
        bool transparent;
        std::optional<Point3> centre;  // nothing: the recommended one
        double expectedZ;
        bool hidden;
    };
    const Case cases[] = {
        {"recommended, opaque: under the image", false, std::nullopt, 0.46, false},
        {"recommended, transparent: at ear height", true, std::nullopt, 1.02, false},
        {"at ear height on the wall, opaque", false, Point3{3.1, 0, 1.02}, 1.02, true},
        {"at ear height on the wall, transparent", true, Point3{3.1, 0, 1.02}, 1.02, false},
        {"at ear height, 6 cm out from the wall", false, Point3{3.1, 0.06, 1.02}, 1.02, false},
    };
    for (const auto& c : cases) {
        Plan plan;
        plan.screen.acousticallyTransparent = c.transparent;
        if (c.centre)
            plan.speakers = {{R::C, c.centre->x, c.centre->y, c.centre->z}};
        const PlanReport report = computeReport(plan);
        const auto centre = std::find_if(report.speakers.begin(), report.speakers.end(),
                                         [](const SpeakerReport& s) { return s.role == R::C; });
        ASSERT_NE(centre, report.speakers.end()) << c.what;
        EXPECT_NEAR(centre->zM, c.expectedZ, 1e-12) << c.what;
        for (const auto& seat : report.seats) {
            const auto& fromSeat = heard(seat, R::C);
            EXPECT_EQ(fromSeat.behindScreen, c.hidden) << c.what;
            if (c.hidden) {
                EXPECT_FALSE(fromSeat.ok) << c.what << ": in range or not, a muffled centre is not ok";
            }
        }
        // From the front row's middle nobody is in the way: only the screen decides.
        EXPECT_EQ(heard(seatAt(report, 1, 2), R::C).ok, !c.hidden) << c.what;
    }
}

TEST(SpeakerLayouts, ASoundPathCloserThanTheHeadRadiusIsBlocked)
{
    // The segment along y from (0, 0, 0) to (0, 2, 0); distances that are exact in binary.
    const Point3 a{0, 0, 0}, b{0, 2, 0};
    EXPECT_EQ(distanceToSegment({0.1, 1, 0}, a, b), 0.1);
    EXPECT_EQ(distanceToSegment({0, 3, 0.5}, a, b), std::sqrt(1.25)) << "beyond the ear: to the end";
    EXPECT_EQ(distanceToSegment({0, -1, 0}, a, b), 1.0) << "behind the speaker: to the speaker";
    const SoundPath path(a, b);
    struct Case {
        Point3 head;
        bool blocked;
    };
    const Case cases[] = {
        {{0.1, 1, 0}, false},  // exactly the radius away: clear
        {{below(0.1), 1, 0}, true},
        {{0, 1, -0.1}, false},
        {{0, 1, above(-0.1)}, true},
        {{0.05, 0.5, 0.05}, true},
        {{0, 2.1, 0}, false},  // a head just behind the ear, 0.1 beyond it
        {{0, 2.05, 0}, true},
        {{0.3, 1, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path.passesThroughHead(c.head), c.blocked) << c.head.x << " " << c.head.y << " " << c.head.z;
}

// Row 2 listens to a speaker straight ahead at its own ear height; the head in front sits right
// under that line. Whether it blocks depends on the gap between the line and that head's centre
// (0.10 m under its top), decided at 0.10 m exactly.
TEST(SpeakerLayouts, TheHeadInFrontBlocksOnlyWithinItsRadius)
{
    Plan plan;
    plan.screen.acousticallyTransparent = true;
    plan.seating.seatsPerRow = 1;
    plan.seating.eyeUprightM = 1.0;
    plan.seating.headAboveEyeM = 0.125;
    const double frontHead = headCentre(plan, 1, 1).z;  // 1.025, give or take its last bit
    // The row 2 ear height whose gap over that centre is the first double at or past 0.10.
    double ear = frontHead + 0.1;
    while (ear - frontHead < 0.1)
        ear = above(ear);
    const auto gapAt = [&](double earZ) {
        plan.seating.risersM = {0, earZ - 1.0};
        plan.speakers = {{R::C, plan.room.widthM / 2, 0, uprightEye(plan, 2, 1).z}};
        return uprightEye(plan, 2, 1).z - frontHead;
    };
    struct Case {
        double ear;
        bool clear;
    };
    // Exactly at 0.10 clear, a hair under it blocked; well over and well under; through the centre.
    for (const Case c : {Case{ear, true}, Case{below(ear), false}, Case{ear + 0.05, true}, Case{ear - 0.05, false},
                         Case{frontHead, false}}) {
        const double gap = gapAt(c.ear);
        const PlanReport report = computeReport(plan);
        const auto& centre = heard(seatAt(report, 2, 1), R::C);
        EXPECT_EQ(centre.clear, c.clear) << "gap " << gap;
        EXPECT_EQ(centre.ok, c.clear) << "gap " << gap;
        EXPECT_EQ(centre.blockedBy, c.clear ? std::nullopt : std::optional<SeatPlace>(SeatPlace{1, 1}))
            << "gap " << gap;
        EXPECT_TRUE(heard(seatAt(report, 1, 1), R::C).clear) << "a listener's own head never blocks";
    }
}

TEST(SpeakerLayouts, TheFirstBlockingSeatRowByRowIsNamed)
{
    // Three rows of one seat on the floor, one behind the other, and a speaker on the back wall
    // at the height of every head: from the front row both heads behind are in the way.
    Plan plan;
    plan.seating.rows = 3;
    plan.seating.seatsPerRow = 1;
    plan.seating.firstRowM = 2.0;
    plan.seating.rowPitchM = 1.5;
    plan.seating.risersM = {};
    plan.speakerLayout = SpeakerLayout::Layout7_1;
    const double ear = uprightEye(plan, 1, 1).z;
    plan.speakers = {{R::BL, plan.room.widthM / 2, plan.room.lengthM, ear}};
    const PlanReport report = computeReport(plan);
    EXPECT_EQ(heard(seatAt(report, 1, 1), R::BL).blockedBy, (SeatPlace{2, 1}));
    EXPECT_EQ(heard(seatAt(report, 2, 1), R::BL).blockedBy, (SeatPlace{3, 1}));
    EXPECT_TRUE(heard(seatAt(report, 3, 1), R::BL).clear);
}

}  // namespace
}  // namespace cinequill::planner
