// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cinequill::planner {
namespace {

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

double below(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

double above(double x)
{
    return std::nextafter(x, std::numeric_limits<double>::infinity());
}

// Every figure the default room is known by, to the digits it is quoted with (half a unit of
// the last digit either way).
TEST(PlannerReport, DefaultRoomMatchesItsWorkedFigures)
{
    const PlanReport r = computeReport(Plan{});
    EXPECT_NEAR(r.screen.widthM, 2.98863, 0.000005);
    EXPECT_NEAR(r.screen.heightM, 1.68111, 0.000005);
    EXPECT_NEAR(r.screen.topM, 2.29111, 0.000005);
    EXPECT_NEAR(r.projector.throwDistanceM, 4.12431, 0.000005);
    EXPECT_TRUE(r.projector.fitsInRoom);
    EXPECT_NEAR(r.projector.lensShiftPct, -77.297, 0.0005);
    EXPECT_FALSE(r.projector.lensShiftOk);
    EXPECT_NEAR(r.projector.brightnessFL, 46.228, 0.0005);
    EXPECT_NEAR(r.projector.brightnessNits, 158.39, 0.005);
    EXPECT_TRUE(r.projector.brightnessOk);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_FALSE(r.rows[0].riserNeededM.has_value());
    EXPECT_NEAR(r.rows[1].riserNeededM.value(), 0.385174, 0.0000005);
    EXPECT_NEAR(r.schroederHz, 107.817, 0.0005);
    ASSERT_GE(r.roomModes.size(), 3u);
    const RoomMode first[] = {{1, 0, 0, 23.176, ModeKind::Axial},
                              {0, 1, 0, 27.661, ModeKind::Axial},
                              {1, 1, 0, 36.087, ModeKind::Tangential}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.roomModes[i].nL, first[i].nL);
        EXPECT_EQ(r.roomModes[i].nW, first[i].nW);
        EXPECT_EQ(r.roomModes[i].nH, first[i].nH);
        EXPECT_EQ(r.roomModes[i].kind, first[i].kind);
        EXPECT_NEAR(r.roomModes[i].frequencyHz, first[i].frequencyHz, 0.0005);
    }

    const SeatReport& s = seatAt(r, 2, 2);
    EXPECT_NEAR(s.viewingAngleDeg, 30.4655, 0.00005);
    EXPECT_FALSE(s.thx);
    EXPECT_TRUE(s.smpte);
    EXPECT_NEAR(s.topElevationDeg, 10.0354, 0.00005);
    EXPECT_NEAR(s.sightlineClearanceM.upright.value(), -0.056770, 0.0000005);
    EXPECT_NEAR(s.sightlineClearanceM.reclined.value(), 0.006094, 0.0000005);
    EXPECT_EQ(s.beamClearanceM, BeamClearances{});  // behind the lens: every posture null
    const SeatSpeakerReport& fl = heard(s, SpeakerRole::FL);
    EXPECT_NEAR(fl.azimuthDeg, -21.0475, 0.00005);
    EXPECT_NEAR(fl.elevationDeg, -2.9208, 0.00005);
    EXPECT_NEAR(fl.distanceM, 5.88754, 0.000005);

    ASSERT_EQ(r.speakers.size(), 11u);
    EXPECT_EQ(r.speakers[0].role, SpeakerRole::FL);
    EXPECT_NEAR(r.speakers[0].amplifierW, 1125.46, 0.005);
    ASSERT_FALSE(r.reflections.empty());
    const Reflection& wall = r.reflections[0];
    EXPECT_EQ(wall.role, SpeakerRole::FL);
    EXPECT_EQ(wall.surface, Surface::LeftWall);
    EXPECT_EQ(wall.point.x, 0);
    EXPECT_NEAR(wall.point.y, 0.884172, 0.0000005);
    EXPECT_NEAR(wall.point.z, 1.02, 1e-12);
    EXPECT_NEAR(wall.delayMs, 3.67987, 0.000005);
}

TEST(PlannerReport, TextbookRiser)
{
    // Eye 40 in, screen bottom 24 in, first row 144 in, pitch 72 in, head 4.5 in: 14.75 in.
    EXPECT_EQ(riserNeeded(24, 0, 40, 4.5, 216, 144), 14.75);

    Plan plan;
    plan.screen.bottomM = 24 * 0.0254;
    plan.seating.eyeUprightM = 40 * 0.0254;
    plan.seating.firstRowM = 144 * 0.0254;
    plan.seating.rowPitchM = 72 * 0.0254;
    plan.seating.headAboveEyeM = 4.5 * 0.0254;
    EXPECT_NEAR(computeReport(plan).rows[1].riserNeededM.value() / 0.0254, 14.75, 1e-9);
    // A raised front row raises the riser behind it by as much (times the distance ratio).
    plan.seating.risersM = {0.1, 0};
    EXPECT_NEAR(computeReport(plan).rows[1].riserNeededM.value(), 14.75 * 0.0254 + 0.1 * 1.5, 1e-9);
    // A screen raised above the heads in front needs no riser behind them, never a negative one.
    EXPECT_EQ(riserNeeded(1.3, 0, 1.02, 0.12, 4, 2), 0);
}

// A room whose sightline numbers are exact in binary: the row-2 eye looks over the row-1 head
// top exactly.
TEST(PlannerReport, SightlineExactlyGrazingTheHeadInFrontClears)
{
    Plan plan;
    plan.screen.bottomM = 0.5;
    plan.seating.firstRowM = 2;
    plan.seating.rowPitchM = 2;
    plan.seating.eyeUprightM = 1;
    plan.seating.headAboveEyeM = 0.25;
    plan.seating.risersM = {0, 1};
    const PlanReport r = computeReport(plan);
    EXPECT_EQ(seatAt(r, 2, 1).sightlineClearanceM.upright, 0.0);
    EXPECT_EQ(r.rows[1].riserNeededM, 1.0);
    EXPECT_TRUE(clears(0.0));
    EXPECT_FALSE(clears(below(0.0)));
    for (const auto& seat : r.seats) {
        if (seat.row == 1) {
            EXPECT_EQ(seat.sightlineClearanceM, SightlineClearance{}) << "row 1 has nobody in front";
        }
    }
}

TEST(PlannerReport, BeamEdgesAreInclusive)
{
    // Lens 4 m out at 2.5 m, image 2 m wide from 0.5 m: 2 m out the lower edge is at 1.5 m and
    // the beam 0.5 m either side of the centre line.
    const Beam beam{3, 1, 0.5, 2.5, 4};
    struct Case {
        double x, y, z;
        std::optional<double> clearance;
    };
    const Case cases[] = {
        {3, 2, 1.5, 0.0},                 // head top exactly at the lower edge
        {3, 2, above(1.5), -std::numeric_limits<double>::epsilon()},  // a hair higher: hit
        {3.5, 2, 1.0, 0.5},               // at the beam's side edge: still under it
        {2.5, 2, 1.0, 0.5},
        {above(3.5), 2, 1.0, std::nullopt},  // beside the beam
        {3, 4, 1.0, std::nullopt},           // at the lens
        {3, 5, 1.0, std::nullopt},           // behind the lens
        {3, 0, 1.0, std::nullopt},           // at the screen wall
    };
    for (const auto& c : cases) {
        const auto got = beamClearance(beam, c.x, c.y, c.z);
        ASSERT_EQ(got.has_value(), c.clearance.has_value()) << c.x << " " << c.y << " " << c.z;
        if (got) {
            EXPECT_EQ(*got, *c.clearance) << c.x << " " << c.y << " " << c.z;
        }
    }
}

TEST(PlannerReport, LensBehindTheLastRowPutsEveryHeadUnderTheBeamAndClearsIt)
{
    Plan plan;
    plan.seating.seatsPerRow = 1;
    plan.projector.throwRatio = 2.3;  // throw 6.87 m, behind the reclined second row (5.79 m)
    plan.projector.lensHeightM = 3.0;
    plan.screen.bottomM = 1.2;
    const PlanReport r = computeReport(plan);
    ASSERT_GT(r.projector.throwDistanceM, rowEyeDistance(plan, 2) + plan.seating.reclineShiftM);
    for (const auto& seat : r.seats) {
        for (const auto& clearance :
             {seat.beamClearanceM.upright, seat.beamClearanceM.reclined, seat.beamClearanceM.standing}) {
            ASSERT_TRUE(clearance.has_value()) << "row " << seat.row;
            EXPECT_GT(*clearance, 0) << "row " << seat.row;
        }
    }
    // Standing up in row 1: the edge at 3.6576 m is 1.2 + 1.8 * 3.6576 / throw above the floor.
    EXPECT_DOUBLE_EQ(seatAt(r, 1, 1).beamClearanceM.standing.value(),
                     1.2 + 1.8 * 3.6576 / r.projector.throwDistanceM - 1.9);

    // The same room with the lens in front of every row: no head is under the beam.
    plan.projector.throwRatio = 1.0;
    for (const auto& seat : computeReport(plan).seats)
        EXPECT_EQ(seat.beamClearanceM, BeamClearances{}) << "row " << seat.row;
}

TEST(PlannerReport, OuterSeatsBesideTheNarrowingBeamAreNotUnderIt)
{
    Plan plan;
    plan.seating.seatsPerRow = 6;
    plan.projector.throwRatio = 2.3;
    const PlanReport r = computeReport(plan);
    EXPECT_FALSE(seatAt(r, 1, 1).beamClearanceM.upright.has_value());
    EXPECT_FALSE(seatAt(r, 1, 6).beamClearanceM.upright.has_value());
    EXPECT_TRUE(seatAt(r, 1, 3).beamClearanceM.upright.has_value());
}

TEST(PlannerReport, CheckBandsIncludeTheirEnds)
{
    EXPECT_TRUE(thxAngleOk(36));
    EXPECT_TRUE(thxAngleOk(45));
    EXPECT_FALSE(thxAngleOk(below(36)));
    EXPECT_FALSE(thxAngleOk(above(45)));
    EXPECT_TRUE(smpteAngleOk(30));
    EXPECT_FALSE(smpteAngleOk(below(30)));

    // Speaker ranges keep a billionth of a degree of slack at their edges; a micro-degree past
    // an edge is out.
    const auto past = [](int direction, double edge) { return edge + direction * 1e-6; };
    struct Case {
        SpeakerRole role;
        double azimuth, elevation;
        bool ok;
    };
    const Case cases[] = {
        {SpeakerRole::FL, -30, -10, true},
        {SpeakerRole::FL, -22, 15, true},
        {SpeakerRole::FL, past(-1, -30), 0, false},
        {SpeakerRole::FL, below(-30), 0, true},  // a few ulps past the edge: rounding, not placement
        {SpeakerRole::FR, above(30), above(15), true},
        {SpeakerRole::FL, -25, past(+1, 15), false},
        {SpeakerRole::FL, 25, 0, false},  // on the wrong side
        {SpeakerRole::FR, 22, 0, true},
        {SpeakerRole::FR, -22, 0, false},
        {SpeakerRole::C, 5, -10, true},
        {SpeakerRole::C, -5, 0, true},
        {SpeakerRole::C, past(+1, 5), 0, false},
        {SpeakerRole::SL, -110, 0, true},
        {SpeakerRole::SR, 90, 0, true},
        {SpeakerRole::SR, past(-1, 90), 0, false},
        {SpeakerRole::BL, -150, 0, true},
        {SpeakerRole::BR, 135, past(-1, -10), false},
        {SpeakerRole::TFL, 0, 30, true},  // straight ahead counts for either side
        {SpeakerRole::TFR, 0, 55, true},
        {SpeakerRole::TFR, 90, past(-1, 30), false},
        {SpeakerRole::TRL, -180 + 1e-9, 30, true},
        {SpeakerRole::TRR, 90, past(+1, 55), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speakerAngleOk(c.role, SpeakerLayout::Layout7_1_4, c.azimuth, c.elevation), c.ok)
            << roleName(c.role) << " " << c.azimuth << " " << c.elevation;

    // The roles other layouts bring, and the side pair that moves back where no back pair is.
    struct LayoutCase {
        SpeakerLayout layout;
        SpeakerRole role;
        double azimuth, elevation;
        bool ok;
    };
    const LayoutCase layoutCases[] = {
        {SpeakerLayout::Layout9_1_6, SpeakerRole::FWL, -45, 0, true},
        {SpeakerLayout::Layout9_1_6, SpeakerRole::FWR, 60, -10, true},
        {SpeakerLayout::Layout9_1_6, SpeakerRole::FWR, past(+1, 60), 0, false},
        {SpeakerLayout::Layout9_1_6, SpeakerRole::FWL, -44, 0, false},  // not wide enough
        {SpeakerLayout::Layout9_1_6, SpeakerRole::TML, -180, 65, true},            // any azimuth on its side
        {SpeakerLayout::Layout9_1_6, SpeakerRole::TML, 10, 80, false},             // but on its side
        {SpeakerLayout::Layout5_1_2, SpeakerRole::TMR, 90, 90, true},
        {SpeakerLayout::Layout5_1_2, SpeakerRole::TMR, 90, past(-1, 65), false},
        {SpeakerLayout::Layout5_1, SpeakerRole::SL, -120, 0, true},
        {SpeakerLayout::Layout5_1, SpeakerRole::SL, -95, 0, false},
        {SpeakerLayout::Layout5_1_4, SpeakerRole::SR, 100, 0, true},
        {SpeakerLayout::Layout5_1_4, SpeakerRole::SR, past(+1, 120), 0, false},
        {SpeakerLayout::Layout7_1, SpeakerRole::SR, 95, 0, true},
        {SpeakerLayout::Layout7_1_2, SpeakerRole::SR, 115, 0, false},
    };
    for (const auto& c : layoutCases)
        EXPECT_EQ(speakerAngleOk(c.role, c.layout, c.azimuth, c.elevation), c.ok)
            << layoutName(c.layout) << " " << roleName(c.role) << " " << c.azimuth << " " << c.elevation;
}

TEST(PlannerReport, DirectionsFromTheEar)
{
    const Point3 ear{3, 4, 1};
    struct Case {
        Point3 target;
        double azimuth, elevation, distance;
    };
    const Case cases[] = {
        {{3, 0, 1}, 0, 0, 4},      // straight at the screen
        {{3, 6, 1}, 180, 0, 2},    // straight behind is +180, never -180
        {{5, 4, 1}, 90, 0, 2},     // to the right
        {{1, 4, 1}, -90, 0, 2},    // to the left
        {{3, 4, 3}, 180, 90, 2},   // overhead: atan2(0, -0), on the +180 side
        {{4, 3, 1}, 45, 0, std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        const Direction d = directionFrom(ear, c.target);
        EXPECT_NEAR(d.azimuthDeg, c.azimuth, 1e-12);
        EXPECT_NEAR(d.elevationDeg, c.elevation, 1e-12);
        EXPECT_DOUBLE_EQ(d.distanceM, c.distance);
    }
    // A centre speaker straight ahead of the main listening position at ear height is in range
    // (behind a screen that lets its sound through).
    Plan plan;
    plan.screen.acousticallyTransparent = true;
    const Point3 mlp = mainListeningPosition(plan);
    plan.speakers = {{SpeakerRole::C, mlp.x, 0, mlp.z}};
    const PlanReport report = computeReport(plan);
    const auto& c = heard(seatAt(report, 1, 2), SpeakerRole::C);
    EXPECT_EQ(c.azimuthDeg, 0);
    EXPECT_EQ(c.elevationDeg, 0);
    EXPECT_TRUE(c.ok);
}

TEST(PlannerReport, ListsAreInTheirOrder)
{
    Plan plan;
    plan.seating.rows = 3;
    plan.seating.seatsPerRow = 2;
    // Listed backwards; reported in role order.
    plan.speakers = {{SpeakerRole::TRR, 5, 6, 3}, {SpeakerRole::SL, 0, 4, 1.5}, {SpeakerRole::FR, 5, 0, 1}};
    const PlanReport r = computeReport(plan);
    ASSERT_EQ(r.seats.size(), 6u);
    for (std::size_t i = 0; i < r.seats.size(); ++i) {
        EXPECT_EQ(r.seats[i].row, static_cast<int>(i / 2) + 1);
        EXPECT_EQ(r.seats[i].seat, static_cast<int>(i % 2) + 1);
        ASSERT_EQ(r.seats[i].speakers.size(), 3u);
        EXPECT_EQ(r.seats[i].speakers[0].role, SpeakerRole::FR);
        EXPECT_EQ(r.seats[i].speakers[2].role, SpeakerRole::TRR);
    }
    ASSERT_EQ(r.speakers.size(), 3u);
    EXPECT_EQ(r.speakers[1].role, SpeakerRole::SL);
    // FR alone among the front three: its three reflections only.
    ASSERT_EQ(r.reflections.size(), 3u);
    EXPECT_EQ(r.reflections[2].surface, Surface::Ceiling);
    EXPECT_EQ(r.reflections[2].point.z, plan.room.heightM);
    EXPECT_EQ(r.rows[2].riserM, 0) << "a row past the risers' list stands on the floor";
}

TEST(PlannerReport, RoomModesAscendWithTiesByIndex)
{
    // A square floor: every (a, b, c) has a twin (b, a, c) at the same frequency.
    PlanRoom room;
    room.lengthM = 5;
    room.widthM = 5;
    room.heightM = 2.5;
    const auto modes = roomModes(room);
    ASSERT_GE(modes.size(), 3u);
    EXPECT_EQ(modes[0].nL, 0);  // (0,1,0) before (1,0,0): same frequency, lower nL first
    EXPECT_EQ(modes[0].nW, 1);
    EXPECT_EQ(modes[1].nL, 1);
    EXPECT_EQ(modes[0].frequencyHz, modes[1].frequencyHz);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        EXPECT_LE(modes[i].frequencyHz, kMaxModeHz);
        EXPECT_FALSE(modes[i].nL == 0 && modes[i].nW == 0 && modes[i].nH == 0);
        if (i > 0) {
            EXPECT_LE(modes[i - 1].frequencyHz, modes[i].frequencyHz);
        }
    }
    EXPECT_EQ(modes.back().kind, ModeKind::Oblique);
    // 200 Hz is in: the 8th axial mode of a 6.86 m length.
    room.lengthM = 6.86;
    bool found = false;
    for (const auto& m : roomModes(room))
        found = found || (m.nL == 8 && m.nW == 0 && m.nH == 0);
    EXPECT_EQ(found, 343.0 / 2 * std::sqrt((8 / 6.86) * (8 / 6.86)) <= 200);
}

}  // namespace
}  // namespace cinequill::planner
