// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/frame_step.h"

#include "spring/hydraulic_door_spring.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cinequill {
namespace {

// Covers the first frame (lastTime 0), both limits and intervals that are not finite. Backwards
// time gives an interval of -1.0, below 0.033, so std::max(-1.0, 0.004) yields 0.004. A NaN
// interval fails the "below" test and takes 0.033.
TEST(FrameTimeStep, DerivesTheStepFromTheRenderTimes)
{
    struct Case {
        const char* what;
        double lastTime;
        double time;
        float expected;
    };
    const Case cases[] = {
        {"first frame, whatever the time", 0.0, 1234.5, 1.0f / 60.0f},
        {"first frame at time 0", 0.0, 0.0, 1.0f / 60.0f},
        {"100 ms apart is cut to 33 ms", 10.0, 10.1, 0.033f},
        {"exactly 33 ms", 10.0, 10.033, 0.033f},
        {"1 ms apart is raised to 4 ms", 10.0, 10.001, 0.004f},
        {"a normal 60 Hz frame passes", 10.0, 10.0 + 1.0 / 60.0, static_cast<float>(1.0 / 60.0)},
        {"time running backwards", 10.0, 9.0, 0.004f},
        {"NaN time", 10.0, std::nan(""), 0.033f},
        {"infinite interval", 10.0, INFINITY, 0.033f},
    };
    // EXPECT_EQ compares the floats exactly, and c.what names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(frameTimeStep(c.lastTime, c.time), c.expected) << c.what;
}

TEST(SpringSettled, OnlyAStillSpringAtItsTargetLetsTheWindowSleep)
{
    struct Case {
        const char* what;
        float angle, velocity, target;
        bool settled;
    };
    // "Open and all but still" is 5e-5 rad short of the target (under 1e-4) and moving at 5e-4
    // rad/s (under 1e-3), so it counts as settled. The closed stop's -0.01 rad/s is ten times the
    // velocity tolerance.
    const Case cases[] = {
        {"closed and still", 0.0f, 0.0f, 0.0f, true},
        {"open and all but still", 0.72f - 5e-5f, 5e-4f, 0.72f, true},
        {"still but short of the target", 0.70f, 0.0f, 0.72f, false},
        {"passing through the target", 0.72f, 0.05f, 0.72f, false},
        {"pressed against the closed stop, still pushing", 0.0f, -0.01f, 0.0f, false},
        {"non-number angle", std::nanf(""), 0.0f, 0.0f, false},
        {"non-number velocity", 0.0f, std::nanf(""), 0.0f, false},
    };
    for (const Case& c : cases) {
        // A fresh spring per case; its angle, velocity and target are then overwritten, so only
        // those three reach springSettled.
        korvana::HydraulicDoorSpring spring(0.72f, 20.0f, 6.6f);
        spring.angleRad = c.angle;
        spring.angularVelocity = c.velocity;
        spring.targetAngleRad = c.target;
        EXPECT_EQ(springSettled(spring), c.settled) << c.what;
    }

    // A spring left to itself comes to rest within a few seconds of 60 Hz frames.
    korvana::HydraulicDoorSpring spring(0.72f, 20.0f, 6.6f);
    // The loop stops once settled, or after 1800 frames (30 s at 60 Hz), so a spring that never
    // settles cannot hang the test.
    int frames = 0;
    do {
        spring.step(1.0f / 60.0f, true);
    } while (!springSettled(spring) && ++frames < 60 * 30);
    // Hitting the 1800-frame cap also fails here, since 600 frames is the most allowed.
    EXPECT_LT(frames, 60 * 10);
    EXPECT_NEAR(spring.angleRad, 0.72f, 1e-3f);
}

}  // namespace
}  // namespace cinequill
