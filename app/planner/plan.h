// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room plan: the user's real room, screen, projector, seating and speakers, to scale.
// Metres, degrees, hertz. Looking from the seats at the screen, x runs across the room from the
// left wall (x = 0) to the right wall, y from the screen wall (y = 0, the screen surface) toward
// the back wall, z up from the room's floor. Every field has the default a new plan starts with.
//
//   cinequill::planner::Plan plan;                 // the default room
//   plan.seating.rows = 3;
//   plan.seating.risersM = {0, 0.3, 0.6};
//   if (auto error = cinequill::planner::validatePlan(plan)) ...   // "seating.rows: ..."
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cinequill::planner {

// In report order.
enum class SpeakerRole { FL, C, FR, SL, SR, BL, BR, TFL, TFR, TRL, TRR };
inline constexpr std::array<SpeakerRole, 11> kSpeakerRoles = {
    SpeakerRole::FL, SpeakerRole::C,  SpeakerRole::FR,  SpeakerRole::SL,  SpeakerRole::SR,  SpeakerRole::BL,
    SpeakerRole::BR, SpeakerRole::TFL, SpeakerRole::TFR, SpeakerRole::TRL, SpeakerRole::TRR};

std::string_view roleName(SpeakerRole role);
std::optional<SpeakerRole> roleFromName(std::string_view name);
// The side a role belongs on: -1 left, +1 right, 0 the centre.
int roleSide(SpeakerRole role);

struct PlanRoom {
    double lengthM = 7.4;
    double widthM = 6.2;
    double heightM = 3.0;
    double rt60S = 0.4;
    bool operator==(const PlanRoom&) const = default;
};

struct PlanScreen {
    double diagonalIn = 135;
    double aspect = 16.0 / 9.0;
    double bottomM = 0.61;
    double gain = 1.0;
    bool operator==(const PlanScreen&) const = default;
};

struct PlanProjector {
    double throwRatio = 1.38;
    double lumens = 2500;
    double lensHeightM = 2.75;
    double lensShiftMaxPct = 60;
    double bodyDepthM = 0.45;
    bool operator==(const PlanProjector&) const = default;
};

struct PlanSeating {
    double firstRowM = 3.6576;  // 12 ft
    int rows = 2;
    int seatsPerRow = 3;
    double seatWidthM = 0.88;
    double rowPitchM = 1.83;
    // The floor of row r (1-based) stands risersM[r - 1] above the room floor; rows past the
    // end of the list stand on the floor.
    std::vector<double> risersM{0.0, 0.3};
    double eyeUprightM = 1.02;
    double eyeReclinedM = 0.86;
    double reclineShiftM = 0.30;
    double headAboveEyeM = 0.12;
    double standingHeadM = 1.90;
    int primaryRow = 1;
    bool operator==(const PlanSeating&) const = default;
};

struct PlanStandards {
    double maxTopElevationDeg = 35;
    double minBrightnessFL = 16;
    double referenceDb = 85;
    double headroomDb = 20;
    double sensitivityDb = 87;
    bool operator==(const PlanStandards&) const = default;
};

struct PlanSpeaker {
    SpeakerRole role = SpeakerRole::C;
    double xM = 0;
    double yM = 0;
    double zM = 0;
    bool operator==(const PlanSpeaker&) const = default;
};

struct Plan {
    PlanRoom room;
    PlanScreen screen;
    PlanProjector projector;
    PlanSeating seating;
    PlanStandards standards;
    // Empty: the recommended layout (see recommendedLayout).
    std::vector<PlanSpeaker> speakers;
    bool operator==(const Plan&) const = default;
};

// Nothing when the plan can be reported on; otherwise why not, naming the key first
// ("room.widthM: must be greater than 0"). Only impossible plans are refused: a projector that
// does not fit the room is a failed check of the report, not a bad plan.
std::optional<std::string> validatePlan(const Plan& plan);

// The 7.1.4 layout placed around the main listening position, in role order.
std::vector<PlanSpeaker> recommendedLayout(const Plan& plan);

// The plan's own speakers, or the recommended layout when it lists none; in role order.
std::vector<PlanSpeaker> effectiveSpeakers(const Plan& plan);

}  // namespace cinequill::planner
