// SPDX-License-Identifier: GPL-3.0-or-later
//
// The planner's report: every seat checked against the screen, the heads in front and the
// projector beam, every speaker's angles from every seat and whether a screen or another head is
// in its way, the projector's fit and brightness, the room's modes and the front speakers' first
// reflections. One function, plan in, report out; deterministic to the bit (IEEE double, no
// fused multiply-add).
//
//   const auto report = cinequill::planner::computeReport(plan);   // plan passed validatePlan
//   report.seats[0].viewingAngleDeg;
#pragma once

#include "planner/geometry.h"
#include "planner/plan.h"

#include <optional>
#include <string_view>
#include <vector>

namespace cinequill::planner {

struct ScreenReport {
    double widthM = 0;
    double heightM = 0;
    double bottomM = 0;
    double topM = 0;
    bool operator==(const ScreenReport&) const = default;
};

struct ProjectorReport {
    double throwDistanceM = 0;
    bool fitsInRoom = false;
    double lensShiftPct = 0;
    bool lensShiftOk = false;
    double brightnessFL = 0;
    double brightnessNits = 0;
    bool brightnessOk = false;
    bool operator==(const ProjectorReport&) const = default;
};

struct RowReport {
    int row = 1;
    double riserM = 0;
    std::optional<double> riserNeededM;  // nothing for the first row
    bool operator==(const RowReport&) const = default;
};

struct SightlineClearance {
    std::optional<double> upright;  // nothing in the first row
    std::optional<double> reclined;
    bool operator==(const SightlineClearance&) const = default;
};

struct BeamClearances {
    std::optional<double> upright;  // nothing where the head is not under the beam
    std::optional<double> reclined;
    std::optional<double> standing;
    bool operator==(const BeamClearances&) const = default;
};

// A seat by its row and its number in the row, both from 1.
struct SeatPlace {
    int row = 1;
    int seat = 1;
    bool operator==(const SeatPlace&) const = default;
};

struct SeatSpeakerReport {
    SpeakerRole role = SpeakerRole::C;
    double azimuthDeg = 0;
    double elevationDeg = 0;
    double distanceM = 0;
    bool inRange = false;       // its angles are in the role's range, on its side
    bool behindScreen = false;  // behind the image of an opaque screen
    bool clear = true;          // no other seated head on the way to this seat's ear
    // The first seat, row by row, whose head is in the way (nothing when clear).
    std::optional<SeatPlace> blockedBy;
    bool ok = false;  // in range, not behind an opaque screen, and clear
    bool operator==(const SeatSpeakerReport&) const = default;
};

struct SeatReport {
    int row = 1;
    int seat = 1;
    double xM = 0;
    double yM = 0;
    double eyeZM = 0;  // upright
    double viewingAngleDeg = 0;
    bool thx = false;
    bool smpte = false;
    double topElevationDeg = 0;
    bool topElevationOk = false;
    SightlineClearance sightlineClearanceM;
    BeamClearances beamClearanceM;
    std::vector<SeatSpeakerReport> speakers;  // role order
    bool operator==(const SeatReport&) const = default;
};

struct SpeakerReport {
    SpeakerRole role = SpeakerRole::C;
    double xM = 0;
    double yM = 0;
    double zM = 0;
    double amplifierW = 0;  // free-field power for reference peaks at the main listening position
    bool operator==(const SpeakerReport&) const = default;
};

enum class ModeKind { Axial, Tangential, Oblique };
std::string_view modeKindName(ModeKind kind);

struct RoomMode {
    int nL = 0;
    int nW = 0;
    int nH = 0;
    double frequencyHz = 0;
    ModeKind kind = ModeKind::Axial;
    bool operator==(const RoomMode&) const = default;
};

enum class Surface { LeftWall, RightWall, Ceiling };
std::string_view surfaceName(Surface surface);

struct Reflection {
    SpeakerRole role = SpeakerRole::C;
    Surface surface = Surface::LeftWall;
    Point3 point;
    double delayMs = 0;
    bool operator==(const Reflection&) const = default;
};

struct PlanReport {
    ScreenReport screen;
    ProjectorReport projector;
    std::vector<RowReport> rows;
    std::vector<SeatReport> seats;        // row-major
    std::vector<SpeakerReport> speakers;  // role order
    std::vector<RoomMode> roomModes;      // up to 200 Hz, ascending
    double schroederHz = 0;
    std::vector<Reflection> reflections;  // FL, C, FR x left wall, right wall, ceiling
    bool operator==(const PlanReport&) const = default;
};

inline constexpr double kMaxModeHz = 200;
inline constexpr double kSpeedOfSound = 343;

// The report of a plan that passed validatePlan.
PlanReport computeReport(const Plan& plan);

// The parts of the report on their own (computeReport is made of these).
ScreenReport screenReport(const Plan& plan);
ProjectorReport projectorReport(const Plan& plan);
std::vector<RowReport> rowReports(const Plan& plan);
std::vector<SeatReport> seatReports(const Plan& plan, const std::vector<PlanSpeaker>& speakers);
std::vector<SpeakerReport> speakerReports(const Plan& plan, const std::vector<PlanSpeaker>& speakers);
std::vector<RoomMode> roomModes(const PlanRoom& room);
double schroederFrequency(const PlanRoom& room);
std::vector<Reflection> firstReflections(const Plan& plan, const std::vector<PlanSpeaker>& speakers);

}  // namespace cinequill::planner
