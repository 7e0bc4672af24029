// SPDX-License-Identifier: GPL-3.0-or-later
// A plan's room as scene nodes: every wall, screen, riser, seat, speaker and the projector where
// the plan's numbers put them (x across, y from the screen wall as the scene's z, z up as the
// scene's y), what an edit moves, and the camera of a seat.
#include "scene/plan_scene.h"

#include "planner/plan.h"
#include "planner/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace cinequill {
namespace {

using planner::Plan;

constexpr float kTolerance = 1e-4f;

void expectNear(SceneVector actual, SceneVector expected, const std::string& what, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

SceneVector unit(SceneVector v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / n, v.y / n, v.z / n};
}

SceneVector minus(SceneVector a, SceneVector b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

const PlanSceneNode& node(const std::vector<PlanSceneNode>& nodes, const std::string& id)
{
    const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const PlanSceneNode& n) { return n.id == id; });
    if (it == nodes.end())
        throw std::runtime_error("no node " + id);
    return *it;
}

struct NamedPlan {
    const char* name;
    Plan plan;
};

std::vector<NamedPlan> plans()
{
    Plan single;  // one seat in a small room
    single.room = {4.0, 3.2, 2.6, 0.4};
    single.screen.diagonalIn = 100;
    single.screen.bottomM = 0.5;
    single.seating.rows = 1;
    single.seating.seatsPerRow = 1;
    single.seating.firstRowM = 2.8;
    single.seating.risersM = {};
    single.projector.lensHeightM = 2.4;

    Plan twelve;  // 3 rows of 4 in a 9 x 7 m room
    twelve.room = {9.0, 7.0, 3.0, 0.4};
    twelve.seating.rows = 3;
    twelve.seating.seatsPerRow = 4;
    twelve.seating.risersM = {0, 0.3, 0.6};
    twelve.seating.primaryRow = 2;

    Plan large;  // 4 rows of 6
    large.room = {11.0, 7.0, 3.4, 0.5};
    large.screen.diagonalIn = 160;
    large.seating.rows = 4;
    large.seating.seatsPerRow = 6;
    large.seating.seatWidthM = 0.9;
    large.seating.risersM = {0, 0.25, 0.5, 0.75};
    large.projector.lensHeightM = 3.1;

    return {{"default", Plan{}}, {"1 x 1", single}, {"3 x 4 in 9 x 7 m", twelve}, {"4 x 6", large}};
}

// Computed here from the plan's own numbers, as a tape measure would: the room's width W,
// length L, the image width from the diagonal and the aspect.
TEST(PlanScene, EveryNodeStandsWhereThePlanPutsIt)
{
    for (const NamedPlan& named : plans()) {
        SCOPED_TRACE(named.name);
        const Plan& plan = named.plan;
        ASSERT_FALSE(planner::validatePlan(plan)) << *planner::validatePlan(plan);
        const planner::PlanReport report = planner::computeReport(plan);
        const PlanScene scene = buildPlanScene(plan, report);
        const auto W = static_cast<float>(plan.room.widthM);
        const auto L = static_cast<float>(plan.room.lengthM);
        const auto H = static_cast<float>(plan.room.heightM);
        expectNear(scene.roomSize, {W, H, L}, "room");

        // The shell: each wall at its side of the room, facing in; the floor's top at 0.
        struct Shell {
            const char* id;
            SceneVector position;
            SceneVector inward;
        };
        for (const Shell& s : {Shell{"wall.front", {W / 2, H / 2, 0}, {0, 0, 1}}, Shell{"wall.back", {W / 2, H / 2, L}, {0, 0, -1}},
                               Shell{"wall.left", {0, H / 2, L / 2}, {1, 0, 0}}, Shell{"wall.right", {W, H / 2, L / 2}, {-1, 0, 0}},
                               Shell{"ceiling", {W / 2, H, L / 2}, {0, -1, 0}}}) {
            const PlanSceneNode& n = node(scene.structure, s.id);
            expectNear(n.position, s.position, s.id);
            expectNear(rotate(n.rotation, {0, 0, 1}), s.inward, std::string(s.id) + " faces in");
        }
        const PlanSceneNode& floor = node(scene.structure, "floor");
        EXPECT_NEAR(floor.position.y + floor.size.y / 2, 0.0f, kTolerance);
        expectNear({floor.size.x, 0, floor.size.z}, {W, 0, L}, "floor size");

        // The image: its width from the diagonal and the aspect, its bottom at bottomM, centred.
        const double aspect = plan.screen.aspect;
        const auto w = static_cast<float>(plan.screen.diagonalIn * 0.0254 * aspect / std::sqrt(aspect * aspect + 1));
        const auto h = static_cast<float>(w / aspect);
        const PlanSceneNode& surface = node(scene.structure, "screen.surface");
        expectNear({surface.size.x, surface.size.y, 0}, {w, h, 0}, "image size");
        expectNear({surface.position.x, surface.position.y - surface.size.y / 2, 0},
                   {W / 2, static_cast<float>(plan.screen.bottomM), 0}, "image bottom centre");
        EXPECT_NEAR(surface.position.z - surface.size.z / 2, 0.0f, kTolerance) << "against the screen wall";

        // Rows: a riser each, stepping up half a row pitch in front of the eyes; seats on them.
        const auto& seating = plan.seating;
        const int n = seating.seatsPerRow;
        ASSERT_EQ(scene.seats.size(), static_cast<size_t>(seating.rows * n));
        for (int r = 1; r <= seating.rows; ++r) {
            const auto eyeY = static_cast<float>(seating.firstRowM + (r - 1) * seating.rowPitchM);
            const float riser = r <= static_cast<int>(seating.risersM.size()) ? static_cast<float>(seating.risersM[r - 1]) : 0.0f;
            const PlanSceneNode& platform = node(scene.structure, "riser." + std::to_string(r));
            EXPECT_NEAR(platform.size.y, riser, kTolerance) << "riser " << r;
            EXPECT_NEAR(platform.position.y - platform.size.y / 2, 0.0f, kTolerance) << "riser " << r << " on the floor";
            EXPECT_NEAR(platform.position.z - platform.size.z / 2,
                        std::max(0.0f, eyeY - static_cast<float>(seating.rowPitchM) / 2), kTolerance)
                << "riser " << r << " step";
            EXPECT_NEAR(platform.size.x, W, kTolerance);
            for (int j = 1; j <= n; ++j) {
                const std::string id = "seat." + std::to_string(r) + "." + std::to_string(j);
                const PlanSceneNode& seat = node(scene.seats, id);
                const auto x = static_cast<float>(W / 2 + (j - (n + 1) / 2.0) * seating.seatWidthM);
                expectNear(seat.position, {x, riser, eyeY}, id);
                EXPECT_NEAR(seat.size.x, seating.seatWidthM, kTolerance) << id;
                EXPECT_NEAR(seat.size.y, seating.eyeUprightM, kTolerance) << id;
                EXPECT_NEAR(seat.size.z, seating.reclineShiftM, kTolerance) << id;
                // Its reclined eye, lower and further back, where the chair's back lowers to.
                expectNear(seat.target,
                           {x, riser + static_cast<float>(seating.eyeReclinedM), eyeY + static_cast<float>(seating.reclineShiftM)},
                           id + " reclined eye");
                EXPECT_EQ(seat.row, r);
                EXPECT_EQ(seat.seat, j);
            }
        }

        // Speakers at their points, aimed at the main listening position; an upright cone for
        // each overhead one, from the speaker down to the listener's ear height.
        const std::vector<planner::PlanSpeaker> speakers = planner::effectiveSpeakers(plan);
        ASSERT_EQ(scene.speakers.size(), speakers.size());
        const int primary = seating.primaryRow;
        const SceneVector listener{W / 2,
                                   static_cast<float>((primary <= static_cast<int>(seating.risersM.size()) ? seating.risersM[primary - 1] : 0.0)
                                                      + seating.eyeUprightM),
                                   static_cast<float>(seating.firstRowM + (primary - 1) * seating.rowPitchM)};
        expectNear(scene.mainListeningPosition, listener, "listener");
        size_t overhead = 0;
        for (const planner::PlanSpeaker& s : speakers) {
            const std::string role(planner::roleName(s.role));
            const PlanSceneNode& cabinet = node(scene.speakers, "speaker." + role);
            const SceneVector at{static_cast<float>(s.xM), static_cast<float>(s.zM), static_cast<float>(s.yM)};
            expectNear(cabinet.position, at, role);
            expectNear(rotate(cabinet.rotation, {0, 0, 1}), unit(minus(listener, at)), role + " aims at the listener", 1e-3f);
            if (role.front() == 'T') {
                ++overhead;
                const PlanSceneNode& cone = node(scene.cones, "cone." + role);
                const SceneVector up = rotate(cone.rotation, {0, 1, 0});
                const SceneVector narrowEnd{cone.position.x + up.x * cone.size.z / 2, cone.position.y + up.y * cone.size.z / 2,
                                            cone.position.z + up.z * cone.size.z / 2};
                expectNear(narrowEnd, at, role + " cone starts at the speaker", 1e-3f);
                expectNear(up, {0, 1, 0}, role + " cone stands upright");
                EXPECT_NEAR(cone.position.y - cone.size.z / 2, listener.y, 1e-3f) << role << " reaches down to the ear";
                EXPECT_LT(cone.size.x, cone.size.y) << role << " widens toward the listener";
            }
        }
        EXPECT_EQ(scene.cones.size(), overhead);

        // The projector's lens at the centre of the room's width, throw ratio times the image
        // width from the screen wall, at its height; its beam ends on the image.
        const SceneVector lens{W / 2, static_cast<float>(plan.projector.lensHeightM),
                               static_cast<float>(plan.projector.throwRatio) * w};
        expectNear(scene.projector.position, lens, "lens", 1e-3f);
        expectNear(scene.beam.position, lens, "beam starts at the lens", 1e-3f);
        expectNear(scene.beam.target, minus(surface.position, {0, 0, surface.position.z}), "beam ends on the image", 1e-3f);
        expectNear({scene.beam.size.x, scene.beam.size.y, 0}, {w, h, 0}, "beam covers the image");

        // What fails is what the report says fails.
        for (const planner::SeatReport& checked : report.seats) {
            const std::string id = "seat." + std::to_string(checked.row) + "." + std::to_string(checked.seat);
            EXPECT_EQ(node(scene.seats, id).failed, seatFails(checked)) << id;
        }
        EXPECT_EQ(scene.projector.failed, projectorFails(report.projector));
    }
}

TEST(PlanScene, TheReportsFailuresTintTheirNodes)
{
    // The default room: the second row's upright sightline is blocked by 5.7 cm, the lens sits
    // far above the image centre (lens shift -77 %), and its front left speaker is 30° off the
    // middle seat of the first row, at the edge of its range.
    const Plan plan;
    const planner::PlanReport report = planner::computeReport(plan);
    const PlanScene scene = buildPlanScene(plan, report);
    EXPECT_TRUE(node(scene.seats, "seat.2.2").failed);
    EXPECT_TRUE(scene.projector.failed);
    EXPECT_FALSE(node(scene.speakers, "speaker.FL").failed) << "in range at the main seat";

    // A lens at the image centre, a small throw and enough light: the projector passes.
    Plan fixed = plan;
    fixed.projector.lensHeightM = plan.screen.bottomM + 1.68111 / 2;
    EXPECT_FALSE(buildPlanScene(fixed, planner::computeReport(fixed)).projector.failed);

    // A front left speaker moved to the right of the listener is on the wrong side.
    Plan moved = plan;
    moved.speakers = planner::effectiveSpeakers(plan);
    for (auto& s : moved.speakers) {
        if (s.role == planner::SpeakerRole::FL)
            s.xM = plan.room.widthM - 0.5;
    }
    ASSERT_FALSE(planner::validatePlan(moved));
    EXPECT_TRUE(node(buildPlanScene(moved, planner::computeReport(moved)).speakers, "speaker.FL").failed);
}

// An edit rebuilds only the nodes whose numbers it changes.
TEST(PlanScene, AnEditChangesOnlyTheNodesItConcerns)
{
    struct Edit {
        const char* name;
        void (*apply)(Plan&);
        std::set<std::string> expected;  // exactly these change
    };
    const Edit edits[] = {
        {"second row's riser", [](Plan& p) { p.seating.risersM = {0, 0.45}; },
         {"riser.2", "seat.2.1", "seat.2.2", "seat.2.3"}},
        {"lens height", [](Plan& p) { p.projector.lensHeightM = 2.5; }, {"projector", "beam"}},
        {"seat width: every seat, nothing else", [](Plan& p) { p.seating.seatWidthM = 0.8; },
         {"seat.1.1", "seat.1.2", "seat.1.3", "seat.2.1", "seat.2.2", "seat.2.3"}},
        {"one custom speaker", [](Plan& p) {
             p.speakers = planner::effectiveSpeakers(p);
             p.speakers[0].yM = 0.3;  // FL, a little off the screen wall
         },
         {"speaker.FL"}},
    };
    const Plan base;
    const PlanScene before = buildPlanScene(base, planner::computeReport(base));
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Plan plan = base;
        edit.apply(plan);
        ASSERT_FALSE(planner::validatePlan(plan));
        const std::vector<std::string> changed = changedNodes(before, buildPlanScene(plan, planner::computeReport(plan)));
        EXPECT_EQ(std::set<std::string>(changed.begin(), changed.end()), edit.expected);
        EXPECT_EQ(changed.size(), edit.expected.size()) << "each once";
    }

    // A third row adds its riser and seats and turns the second row's riser from the last (to
    // the back wall) into an inner one.
    Plan rows = base;
    rows.seating.rows = 3;
    rows.room.lengthM = 9;
    const std::vector<std::string> added = changedNodes(buildPlanScene(rows, planner::computeReport(rows)),
                                                       [&] {
                                                           Plan more = rows;
                                                           more.seating.rows = 2;
                                                           return buildPlanScene(more, planner::computeReport(more));
                                                       }());
    for (const char* id : {"riser.3", "seat.3.1", "seat.3.2", "seat.3.3", "riser.2"})
        EXPECT_NE(std::find(added.begin(), added.end(), id), added.end()) << id;
    EXPECT_EQ(std::find(added.begin(), added.end(), "seat.1.1"), added.end());
}

TEST(PlanScene, ASeatViewLooksAtTheImageFromTheEye)
{
    Plan plan;
    plan.seating.rows = 3;
    plan.seating.risersM = {0, 0.3, 0.6};
    plan.room.lengthM = 9;
    const planner::PlanReport report = planner::computeReport(plan);
    const auto& s = plan.seating;
    const SceneVector image{3.1f, static_cast<float>(0.61 + 1.68111 / 2), 0};
    struct Case {
        int row;
        int seat;
        bool reclined;
        SceneVector eye;  // x, height, distance from the screen wall
    };
    const float x1 = static_cast<float>(3.1 - s.seatWidthM);
    const Case cases[] = {
        {1, 2, false, {3.1f, 1.02f, 3.6576f}},
        {3, 1, false, {x1, 0.6f + 1.02f, static_cast<float>(3.6576 + 2 * 1.83)}},
        {3, 1, true, {x1, 0.6f + 0.86f, static_cast<float>(3.6576 + 2 * 1.83 + 0.30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " seat " << c.seat << (c.reclined ? " reclined" : " upright"));
        const SeatView view = seatView(plan, report, c.row, c.seat, c.reclined);
        ASSERT_EQ(view.row, c.row);
        expectNear(view.eye, c.eye, "eye", 1e-3f);
        expectNear(view.target, image, "looks at the image's centre", 1e-3f);
        expectNear(rotate(view.rotation, {0, 0, -1}), unit(minus(image, c.eye)), "camera direction", 1e-3f);
        EXPECT_GT(rotate(view.rotation, {0, 1, 0}).y, 0.9f) << "upright camera";
        EXPECT_FLOAT_EQ(view.horizontalFovDeg, 60.0f);

        // The heads of every seat of the rows in front, in the same posture, top at eye + 0.12.
        ASSERT_EQ(view.heads.size(), static_cast<size_t>((c.row - 1) * s.seatsPerRow));
        for (const PlanSceneNode& head : view.heads) {
            const double eyeZ = s.risersM[head.row - 1] + (c.reclined ? s.eyeReclinedM : s.eyeUprightM);
            const double eyeY = s.firstRowM + (head.row - 1) * s.rowPitchM + (c.reclined ? s.reclineShiftM : 0.0);
            EXPECT_NEAR(head.position.y + head.size.y / 2, eyeZ + s.headAboveEyeM, 1e-4) << head.id;
            EXPECT_NEAR(head.position.z, eyeY, 1e-4) << head.id;
            EXPECT_LT(head.row, c.row);
        }
        const planner::SeatReport* checked = nullptr;
        for (const auto& seat : report.seats)
            checked = seat.row == c.row && seat.seat == c.seat ? &seat : checked;
        ASSERT_TRUE(checked);
        EXPECT_DOUBLE_EQ(view.viewingAngleDeg, checked->viewingAngleDeg);
        size_t failing = 0;
        for (const auto& speaker : checked->speakers)
            failing += speaker.ok ? 0 : 1;
        EXPECT_EQ(view.failingSpeakers.size(), failing);
    }

    // No such seat: no view.
    EXPECT_EQ(seatView(plan, report, 4, 1, false).row, 0);
    EXPECT_EQ(seatView(plan, report, 1, 0, false).row, 0);
}

}  // namespace
}  // namespace cinequill
