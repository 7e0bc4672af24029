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
//   plan.speakerLayout = cinequill::planner::SpeakerLayout::Layout5_1_2;
//   if (auto error = cinequill::planner::validatePlan(plan)) ...   // "seating.rows: ..."
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cinequill::planner {

// In report order (every list of speakers is in this order).
enum class SpeakerRole { FL, C, FR, FWL, FWR, SL, SR, BL, BR, TFL, TFR, TML, TMR, TRL, TRR };
inline constexpr std::array<SpeakerRole, 15> kSpeakerRoles = {
    SpeakerRole::FL,  SpeakerRole::C,   SpeakerRole::FR,  SpeakerRole::FWL, SpeakerRole::FWR,
    SpeakerRole::SL,  SpeakerRole::SR,  SpeakerRole::BL,  SpeakerRole::BR,  SpeakerRole::TFL,
    SpeakerRole::TFR, SpeakerRole::TML, SpeakerRole::TMR, SpeakerRole::TRL, SpeakerRole::TRR};

// The speaker layouts a plan can be built for, named as people say them ("7.1.4": seven at ear
// height, the subwoofers, four overhead).
enum class SpeakerLayout { Layout5_1, Layout5_1_2, Layout5_1_4, Layout7_1, Layout7_1_2, Layout7_1_4, Layout9_1_6 };
inline constexpr std::array<SpeakerLayout, 7> kSpeakerLayouts = {
    SpeakerLayout::Layout5_1, SpeakerLayout::Layout5_1_2, SpeakerLayout::Layout5_1_4, SpeakerLayout::Layout7_1,
    SpeakerLayout::Layout7_1_2, SpeakerLayout::Layout7_1_4, SpeakerLayout::Layout9_1_6};

std::string_view layoutName(SpeakerLayout layout);  // "7.1.4"
std::optional<SpeakerLayout> layoutFromName(std::string_view name);
// The layout's roles, in role order.
std::span<const SpeakerRole> layoutRoles(SpeakerLayout layout);
bool layoutHasRole(SpeakerLayout layout, SpeakerRole role);
// The layout's roles written out, "FL C FR SL SR".
std::string layoutRoleNames(SpeakerLayout layout);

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
    // A woven or perforated screen lets the speakers behind it be heard; an ordinary one muffles
    // them.
    bool acousticallyTransparent = false;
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

// A subwoofer at a point of the room, with its own gain, delay and polarity (+1 or -1).
struct PlanSubwoofer {
    double xM = 0;
    double yM = 0;
    double zM = 0;
    double gainDb = 0;
    double delayMs = 0;
    int polarity = 1;
    bool operator==(const PlanSubwoofer&) const = default;
};

inline constexpr std::size_t kMaxSubwoofers = 8;
inline constexpr double kMinSubwooferGainDb = -30;
inline constexpr double kMaxSubwooferGainDb = 12;
inline constexpr double kMaxSubwooferDelayMs = 50;

struct Plan {
    PlanRoom room;
    PlanScreen screen;
    PlanProjector projector;
    PlanSeating seating;
    PlanStandards standards;
    // The layout the speakers are for: only its roles may be listed, and an empty list means
    // its recommended placement.
    SpeakerLayout speakerLayout = SpeakerLayout::Layout7_1_4;
    // Empty: the recommended layout (see recommendedLayout).
    std::vector<PlanSpeaker> speakers;
    // Empty: one subwoofer at the front wall's middle (see defaultSubwoofer).
    std::vector<PlanSubwoofer> subwoofers;
    bool operator==(const Plan&) const = default;
};

// Nothing when the plan can be reported on; otherwise why not, naming the key first
// ("room.widthM: must be greater than 0, not -1"), its numbers rounded as a person would read
// them ("screen.bottomM: the screen's top (3.10 m) is above the ceiling (3.00 m)"), with as
// many digits as it takes to tell the two apart. Only impossible plans are refused: a projector that
// does not fit the room is a failed check of the report, not a bad plan.
std::optional<std::string> validatePlan(const Plan& plan);

// Metres are metres of a room: no length in a plan is longer than this.
inline constexpr double kMaxLengthM = 100;

// The plan's layout placed around the main listening position, in role order, within the room's
// box (for a room whose seated eyes are below its ceiling). Behind an acoustically transparent
// screen the centre stands at ear height; otherwise under the image, clear of it unless the
// image comes within 0.2 m of the floor.
std::vector<PlanSpeaker> recommendedLayout(const Plan& plan);

// The plan's own speakers, or the recommended layout when it lists none; in role order.
std::vector<PlanSpeaker> effectiveSpeakers(const Plan& plan);

// The subwoofer a plan without any has: on the floor plane at the front wall's middle,
// 0.25 m from the wall and 0.25 m up.
PlanSubwoofer defaultSubwoofer(const PlanRoom& room);
// The plan's own subwoofers, or the default one when it lists none.
std::vector<PlanSubwoofer> effectiveSubwoofers(const Plan& plan);

}  // namespace cinequill::planner
