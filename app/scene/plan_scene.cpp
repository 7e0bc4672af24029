// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/plan_scene.h"

#include "planner/geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace cinequill {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The floor is a slab under y = 0, as in the showcase room.
constexpr float kFloorThickness = 0.14f;
// The screen's black frame shows this much around the image; the image stands just proud of it.
constexpr float kScreenBorder = 0.06f;
constexpr float kScreenFrameDepth = 0.04f;
constexpr float kScreenSurfaceDepth = 0.05f;
// Cabinets: a bookshelf-sized box at ear height, a flat one overhead.
constexpr SceneVector kBedSpeakerSize{0.22f, 0.34f, 0.24f};
constexpr SceneVector kHeightSpeakerSize{0.24f, 0.24f, 0.12f};
// The height cones spread like the showcase room's: 0.08 m at the speaker, widening by
// 0.84 m over 2.35 m.
constexpr float kConeTopRadius = 0.08f;
constexpr float kConeSpread = 0.84f / 2.35f;
constexpr float kMinConeHeight = 0.3f;
// The screen's glow light stands this far in front of the image.
constexpr float kGlowDistance = 1.0f;

// The showcase room's camera: for its 6.2 x 7.4 x 3.0 m room it looks at (-0.1, 1.3, -0.7)
// from (6.2, 4.0, 6.8). A plan's room gets the same view, scaled to its size.
constexpr SceneVector kShowcaseRoom{6.2f, 3.0f, 7.4f};
constexpr SceneVector kShowcaseTarget{-0.1f, 1.3f, -0.7f};
constexpr SceneVector kShowcaseCameraOffset{6.2f + 0.1f, 4.0f - 1.3f, 6.8f + 0.7f};

SceneVector add(SceneVector a, SceneVector b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

SceneVector subtract(SceneVector a, SceneVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float length(SceneVector a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

SceneRotation multiply(const SceneRotation& a, const SceneRotation& b)
{
    return {a.scalar * b.scalar - a.x * b.x - a.y * b.y - a.z * b.z,
            a.scalar * b.x + a.x * b.scalar + a.y * b.z - a.z * b.y,
            a.scalar * b.y - a.x * b.z + a.y * b.scalar + a.z * b.x,
            a.scalar * b.z + a.x * b.y - a.y * b.x + a.z * b.scalar};
}

SceneRotation aboutAxis(SceneVector axis, double angleRad)
{
    const auto s = static_cast<float>(std::sin(angleRad / 2));
    return {static_cast<float>(std::cos(angleRad / 2)), axis.x * s, axis.y * s, axis.z * s};
}

float degreesOf(double radians)
{
    return static_cast<float>(radians * 180.0 / kPi);
}

bool isHeightRole(planner::SpeakerRole role)
{
    // The overhead roles all start with T (top front, middle, rear).
    const std::string_view name = planner::roleName(role);
    return !name.empty() && name.front() == 'T';
}

bool clearOrAbsent(const std::optional<double>& clearance)
{
    return !clearance || planner::clears(*clearance);
}

const planner::SeatReport* seatReport(const planner::PlanReport& report, int row, int seat)
{
    for (const planner::SeatReport& s : report.seats) {
        if (s.row == row && s.seat == seat)
            return &s;
    }
    return nullptr;
}

// The seats of the primary row nearest its middle: the one at the main listening position, or
// the two either side of it.
std::vector<int> middleSeats(const planner::Plan& plan)
{
    const int n = plan.seating.seatsPerRow;
    if (n % 2 == 1)
        return {(n + 1) / 2};
    return {n / 2, n / 2 + 1};
}

bool speakerFailsAtMainSeats(const planner::Plan& plan, const planner::PlanReport& report, planner::SpeakerRole role)
{
    for (int seat : middleSeats(plan)) {
        const planner::SeatReport* s = seatReport(report, plan.seating.primaryRow, seat);
        if (!s)
            continue;
        for (const planner::SeatSpeakerReport& speaker : s->speakers) {
            if (speaker.role == role && !speaker.ok)
                return true;
        }
    }
    return false;
}

PlanSceneNode box(std::string id, PlanNodeKind kind, SceneVector position, SceneVector size)
{
    PlanSceneNode node;
    node.id = std::move(id);
    node.kind = kind;
    node.position = position;
    node.size = size;
    return node;
}

std::string seatId(const char* prefix, int row, int seat)
{
    return std::string(prefix) + "." + std::to_string(row) + "." + std::to_string(seat);
}

}  // namespace

SceneVector toScene(const planner::Point3& point)
{
    return {static_cast<float>(point.x), static_cast<float>(point.z), static_cast<float>(point.y)};
}

SceneRotation facing(SceneVector direction)
{
    const double horizontal = std::hypot(direction.x, direction.z);
    const double yaw = std::atan2(direction.x, direction.z);
    // Turning +z about +x by a positive angle lowers it: an upward aim is a negative pitch.
    const double pitch = -std::atan2(direction.y, horizontal);
    return multiply(aboutAxis({0, 1, 0}, yaw), aboutAxis({1, 0, 0}, pitch));
}

SceneVector rotate(const SceneRotation& rotation, SceneVector v)
{
    const SceneRotation p{0, v.x, v.y, v.z};
    const SceneRotation conjugate{rotation.scalar, -rotation.x, -rotation.y, -rotation.z};
    const SceneRotation r = multiply(multiply(rotation, p), conjugate);
    return {r.x, r.y, r.z};
}

bool seatFails(const planner::SeatReport& seat)
{
    const auto& sight = seat.sightlineClearanceM;
    const auto& beam = seat.beamClearanceM;
    return !seat.thx || !seat.smpte || !seat.topElevationOk || !clearOrAbsent(sight.upright)
           || !clearOrAbsent(sight.reclined) || !clearOrAbsent(beam.upright) || !clearOrAbsent(beam.reclined)
           || !clearOrAbsent(beam.standing);
}

bool projectorFails(const planner::ProjectorReport& projector)
{
    return !projector.fitsInRoom || !projector.lensShiftOk || !projector.brightnessOk;
}

PlanScene buildPlanScene(const planner::Plan& plan, const planner::PlanReport& report)
{
    using namespace planner;
    PlanScene scene;
    const auto W = static_cast<float>(plan.room.widthM);
    const auto L = static_cast<float>(plan.room.lengthM);
    const auto H = static_cast<float>(plan.room.heightM);
    scene.roomSize = {W, H, L};

    // The room's shell. The walls and the ceiling face inward, so from outside (the orbit) the
    // near ones are not drawn and the room stays open to the camera.
    scene.structure.push_back(
        box("floor", PlanNodeKind::Floor, {W / 2, -kFloorThickness / 2, L / 2}, {W, kFloorThickness, L}));
    struct Wall {
        const char* id;
        SceneVector position;
        SceneVector inward;
        SceneVector size;
    };
    const Wall walls[] = {
        {"wall.front", {W / 2, H / 2, 0}, {0, 0, 1}, {W, H, 0}},
        {"wall.back", {W / 2, H / 2, L}, {0, 0, -1}, {W, H, 0}},
        {"wall.left", {0, H / 2, L / 2}, {1, 0, 0}, {L, H, 0}},
        {"wall.right", {W, H / 2, L / 2}, {-1, 0, 0}, {L, H, 0}},
    };
    for (const Wall& wall : walls) {
        PlanSceneNode node = box(wall.id, PlanNodeKind::Wall, wall.position, wall.size);
        node.rotation = facing(wall.inward);
        scene.structure.push_back(node);
    }
    PlanSceneNode ceiling = box("ceiling", PlanNodeKind::Ceiling, {W / 2, H, L / 2}, {W, L, 0});
    // A panel's +y turns to +z: its height runs along the room's length.
    ceiling.rotation = aboutAxis({1, 0, 0}, kPi / 2);
    scene.structure.push_back(ceiling);

    const ScreenGeometry screen = screenGeometry(plan);
    const auto w = static_cast<float>(screen.widthM);
    const auto h = static_cast<float>(screen.heightM);
    const float centreY = static_cast<float>(screen.bottomM) + h / 2;
    scene.screenCentre = {W / 2, centreY, 0};
    scene.structure.push_back(box("screen.frame", PlanNodeKind::ScreenFrame, {W / 2, centreY, kScreenFrameDepth / 2},
                                  {w + 2 * kScreenBorder, h + 2 * kScreenBorder, kScreenFrameDepth}));
    scene.structure.push_back(box("screen.surface", PlanNodeKind::ScreenSurface,
                                  {W / 2, centreY, kScreenSurfaceDepth / 2}, {w, h, kScreenSurfaceDepth}));
    scene.glowPosition = {W / 2, centreY, kGlowDistance};

    // One platform per row, from its step (half a row pitch in front of the eyes) to the next
    // row's step; the last runs to the back wall.
    const auto& seating = plan.seating;
    const auto pitch = static_cast<float>(seating.rowPitchM);
    for (int r = 1; r <= seating.rows; ++r) {
        const auto eyeY = static_cast<float>(rowEyeDistance(plan, r));
        const auto riser = static_cast<float>(rowRiser(plan, r));
        const float front = std::clamp(eyeY - pitch / 2, 0.0f, L);
        const float back = r == seating.rows ? L : std::clamp(eyeY + pitch / 2, front, L);
        scene.structure.push_back(box("riser." + std::to_string(r), PlanNodeKind::Riser,
                                      {W / 2, riser / 2, (front + back) / 2}, {W, riser, back - front}));
    }

    for (int r = 1; r <= seating.rows; ++r) {
        for (int j = 1; j <= seating.seatsPerRow; ++j) {
            const Point3 eye = uprightEye(plan, r, j);
            PlanSceneNode seat = box(seatId("seat", r, j), PlanNodeKind::Seat,
                                     {static_cast<float>(eye.x), static_cast<float>(rowRiser(plan, r)),
                                      static_cast<float>(eye.y)},
                                     {static_cast<float>(seating.seatWidthM), static_cast<float>(seating.eyeUprightM),
                                      static_cast<float>(seating.reclineShiftM)});
            seat.target = toScene(reclinedEye(plan, r, j));
            seat.row = r;
            seat.seat = j;
            if (const SeatReport* checked = seatReport(report, r, j))
                seat.failed = seatFails(*checked);
            scene.seats.push_back(seat);
        }
    }

    const SceneVector listener = toScene(mainListeningPosition(plan));
    scene.mainListeningPosition = listener;
    for (const PlanSpeaker& speaker : effectiveSpeakers(plan)) {
        const SceneVector at = toScene({speaker.xM, speaker.yM, speaker.zM});
        const bool overhead = isHeightRole(speaker.role);
        const std::string role(roleName(speaker.role));
        PlanSceneNode node =
            box("speaker." + role, PlanNodeKind::Speaker, at, overhead ? kHeightSpeakerSize : kBedSpeakerSize);
        node.rotation = facing(subtract(listener, at));
        node.target = listener;
        node.label = role;
        node.failed = speakerFailsAtMainSeats(plan, report, speaker.role);
        scene.speakers.push_back(node);
        if (overhead) {
            // Upright, as the showcase draws them: from the speaker straight down to the
            // listener's ear height.
            const float reach = std::max(kMinConeHeight, at.y - listener.y);
            PlanSceneNode cone = box("cone." + role, PlanNodeKind::HeightCone, {at.x, at.y - reach / 2, at.z},
                                     {kConeTopRadius, kConeTopRadius + reach * kConeSpread, reach});
            cone.target = {at.x, at.y - reach, at.z};
            cone.label = role;
            scene.cones.push_back(cone);
        }
    }

    const SceneVector lens = toScene(lensPosition(plan));
    scene.projector = box("projector", PlanNodeKind::Projector, lens, {});
    scene.projector.target = scene.screenCentre;
    scene.projector.failed = projectorFails(report.projector);
    scene.beam = box("beam", PlanNodeKind::Beam, lens, {w, h, 0});
    scene.beam.target = scene.screenCentre;

    // The same view of the room as the showcase's, from farther away for a larger room.
    const float scale = std::max({W / kShowcaseRoom.x, L / kShowcaseRoom.z, H / kShowcaseRoom.y});
    scene.orbit.target = {W / 2 + kShowcaseTarget.x * scale, std::min(kShowcaseTarget.y, H / 2),
                          L / 2 + kShowcaseTarget.z * scale};
    const float offsetLength = length(kShowcaseCameraOffset);
    scene.orbit.yawDeg = degreesOf(std::atan2(kShowcaseCameraOffset.x, kShowcaseCameraOffset.z));
    scene.orbit.pitchDeg = -degreesOf(std::asin(kShowcaseCameraOffset.y / offsetLength));
    scene.orbit.distance = offsetLength * scale;
    return scene;
}

SeatView seatView(const planner::Plan& plan, const planner::PlanReport& report, int row, int seat, bool reclined)
{
    using namespace planner;
    const auto& seating = plan.seating;
    SeatView view;
    if (row < 1 || row > seating.rows || seat < 1 || seat > seating.seatsPerRow)
        return view;
    view.row = row;
    view.seat = seat;
    view.reclined = reclined;
    const auto eyeOf = [&](int r, int j) { return reclined ? reclinedEye(plan, r, j) : uprightEye(plan, r, j); };
    view.eye = toScene(eyeOf(row, seat));
    const ScreenGeometry screen = screenGeometry(plan);
    view.target = {static_cast<float>(screen.centreXM), static_cast<float>(screen.bottomM + screen.heightM / 2), 0};
    // The camera looks down its -z: its +z faces away from the target.
    view.rotation = facing(subtract(view.eye, view.target));
    view.horizontalFovDeg = kSeatViewHorizontalFovDeg;

    const auto centreBelowTop = static_cast<float>(seating.headAboveEyeM) - kHeadDiameterM / 2;
    for (int r = 1; r < row; ++r) {
        for (int j = 1; j <= seating.seatsPerRow; ++j) {
            PlanSceneNode head = box(seatId("head", r, j), PlanNodeKind::Head, add(toScene(eyeOf(r, j)), {0, centreBelowTop, 0}),
                                     {kHeadDiameterM, kHeadDiameterM, kHeadDiameterM});
            head.row = r;
            head.seat = j;
            view.heads.push_back(head);
        }
    }

    if (const SeatReport* checked = seatReport(report, row, seat)) {
        view.viewingAngleDeg = checked->viewingAngleDeg;
        for (const SeatSpeakerReport& speaker : checked->speakers) {
            if (!speaker.ok)
                view.failingSpeakers.emplace_back(roleName(speaker.role));
        }
    }
    return view;
}

std::vector<std::string> changedNodes(const PlanScene& before, const PlanScene& after)
{
    const auto index = [](const PlanScene& scene) {
        std::map<std::string, const PlanSceneNode*> nodes;
        for (const auto* list : {&scene.structure, &scene.seats, &scene.speakers, &scene.cones, &scene.subwoofers}) {
            for (const PlanSceneNode& node : *list)
                nodes[node.id] = &node;
        }
        nodes[scene.projector.id] = &scene.projector;
        nodes[scene.beam.id] = &scene.beam;
        return nodes;
    };
    const auto was = index(before);
    const auto now = index(after);
    std::vector<std::string> changed;
    for (const auto& [id, node] : now) {
        const auto it = was.find(id);
        if (it == was.end() || !(*it->second == *node))
            changed.push_back(id);
    }
    for (const auto& [id, node] : was) {
        if (!now.count(id))
            changed.push_back(id);
    }
    return changed;
}

}  // namespace cinequill
