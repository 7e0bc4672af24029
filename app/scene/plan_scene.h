// SPDX-License-Identifier: GPL-3.0-or-later
//
// The user's room plan as the nodes of the live 3D room ("My room"): walls, floor, ceiling,
// screen, one riser per row, every seat, speaker, height-speaker cone and subwoofer, the
// projector and its beam, each with its place, turn and size in scene units (metres), and
// whether the planner's checks fail for it. The plan's axes map onto the scene's as x -> x,
// y -> z, z -> y: the screen wall stands at the scene's z = 0, the seats toward +z, the floor at
// y = 0, the left wall at x = 0. Pure: the QML room only presents these numbers.
//
//   const auto report = planner::computeReport(plan);
//   const PlanScene scene = buildPlanScene(plan, report);
//   scene.seats[0].position;      // row 1, seat 1: under its upright eye, on its riser
//   const SeatView view = seatView(plan, report, 2, 3, true);   // row 2, seat 3, reclined
//   view.eye; view.heads;         // the camera at the eye; the heads of the rows in front
#pragma once

#include "planner/plan.h"
#include "planner/report.h"

#include <string>
#include <vector>

namespace cinequill {

struct SceneVector {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const SceneVector&) const = default;
};

// A rotation as a unit quaternion (scalar first), the way the scene's nodes take it.
struct SceneRotation {
    float scalar = 1;
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const SceneRotation&) const = default;
};

// Plan coordinates (metres: x across, y from the screen wall, z up) in scene coordinates.
SceneVector toScene(const planner::Point3& point);

// The rotation that turns the scene's +z (a speaker's front, a panel's face) toward `direction`
// with +y kept upright.
SceneRotation facing(SceneVector direction);
// Where the rotation turns a vector.
SceneVector rotate(const SceneRotation& rotation, SceneVector v);

enum class PlanNodeKind {
    Floor,          // a box, its top at y = 0
    Wall,           // a one-sided panel facing into the room (seen only from inside)
    Ceiling,        // likewise, facing down
    ScreenFrame,    // a box
    ScreenSurface,  // a box
    Riser,          // a box standing on the floor
    Seat,           // a recliner: position under its upright eye, on its riser
    Speaker,        // a cabinet at the speaker's point, its front (+z) aimed at the listener
    HeightCone,     // a height speaker's dispersion, upright, narrow end (+y) at the speaker
    Projector,      // at the lens, level, the lens facing the screen (-z)
    Beam,           // from the lens to the image's four corners
    Subwoofer,      // a cube at the subwoofer's point
    Head,           // a sphere whose top is the head top the planner checks
};

struct PlanSceneNode {
    std::string id;  // stable across plans: "wall.left", "riser.2", "seat.2.3", "speaker.FL"
    PlanNodeKind kind = PlanNodeKind::Floor;
    SceneVector position;
    SceneRotation rotation;
    // Boxes and panels: width, height, length (panels have no length). Seats: the seat width in
    // x, the upright eye's height in y, and in z how far the eyes move back reclined. Cones: top radius, bottom radius, height.
    // Heads: the diameter in every axis. Beam: the image's width and height.
    SceneVector size;
    // What it points at: a speaker's listener, the middle of a cone's wide end, the beam's image
    // centre; for a seat, its reclined eye.
    SceneVector target;
    bool failed = false;  // a check of the plan's report fails for it
    int row = 0;          // seats and heads, from 1
    int seat = 0;
    std::string label;  // a speaker's role ("FL")
    bool operator==(const PlanSceneNode&) const = default;
};

// The orbit camera's start: it looks at `target` from `distance` away, turned by yaw about y and
// pitched down by pitch (degrees), as the showcase room's camera does.
struct OrbitStart {
    SceneVector target;
    float yawDeg = 0;
    float pitchDeg = 0;
    float distance = 0;
    bool operator==(const OrbitStart&) const = default;
};

struct PlanScene {
    std::vector<PlanSceneNode> structure;  // floor, walls, ceiling, screen frame and surface, risers
    std::vector<PlanSceneNode> seats;      // row-major
    std::vector<PlanSceneNode> speakers;   // role order
    std::vector<PlanSceneNode> cones;      // one per height speaker
    std::vector<PlanSceneNode> subwoofers;
    PlanSceneNode projector;
    PlanSceneNode beam;
    SceneVector roomSize;               // width, height, length
    SceneVector screenCentre;           // the image's centre on the screen wall
    SceneVector mainListeningPosition;  // the ear the speakers are aimed at
    SceneVector glowPosition;           // the screen's glow light, 1 m in front of the image
    OrbitStart orbit;
    bool operator==(const PlanScene&) const = default;
};

// The scene of a plan that passed validatePlan, with its report.
PlanScene buildPlanScene(const planner::Plan& plan, const planner::PlanReport& report);

// The seat's checks as the panel marks them: a seat fails when any of them shows a cross.
bool seatFails(const planner::SeatReport& seat);
bool projectorFails(const planner::ProjectorReport& projector);

// Sitting in a seat: the camera at the seat's eye, upright or reclined, looking at the image's
// centre with a person's 60° horizontal field of view, and the heads of the rows in front in the
// same posture, where the sightline check takes them.
struct SeatView {
    int row = 0;
    int seat = 0;
    bool reclined = false;
    SceneVector eye;
    SceneVector target;  // the image's centre
    // The camera's turn: its -z (the direction it looks) toward the target, +y up.
    SceneRotation rotation;
    float horizontalFovDeg = 60;
    std::vector<PlanSceneNode> heads;
    // The roles whose check fails for this seat.
    std::vector<std::string> failingSpeakers;
    double viewingAngleDeg = 0;
    bool operator==(const SeatView&) const = default;
};

inline constexpr float kSeatViewHorizontalFovDeg = 60;
// A head is drawn as a ball of this diameter, its top at the eye plus the plan's head height.
inline constexpr float kHeadDiameterM = 0.2f;

// Nothing (row 0) when the plan has no such seat.
SeatView seatView(const planner::Plan& plan, const planner::PlanReport& report, int row, int seat, bool reclined);

// The ids of the nodes that differ between two scenes (added, removed or changed), each once.
std::vector<std::string> changedNodes(const PlanScene& before, const PlanScene& after);

}  // namespace cinequill
