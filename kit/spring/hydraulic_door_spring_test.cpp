// SPDX-License-Identifier: GPL-3.0-or-later
#include "spring/hydraulic_door_spring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvana {
namespace {

HydraulicDoorSpring footrest() { return HydraulicDoorSpring(0.72f, 20.0f, 6.6f); }
constexpr float kFrame = 1.0f / 60.0f;

TEST(HydraulicDoorSpring, OpensToAboutPointSevenOneNineAfterFortyEightFrames)
{
    auto s = footrest();
    for (int i = 0; i < 48; ++i)
        s.step(kFrame, true);
    EXPECT_NEAR(s.angleRad, 0.719f, 0.001f);
    EXPECT_NEAR(s.angularVelocity, 0.21f, 0.01f);
    EXPECT_EQ(s.targetAngleRad, 0.72f);
}

TEST(HydraulicDoorSpring, OvershootsOnceAndSettlesAtMaxOpen)
{
    auto s = footrest();
    float peak = 0.0f;
    for (int i = 0; i < 600; ++i) {
        s.step(kFrame, true);
        peak = std::max(peak, s.angleRad);
    }
    EXPECT_NEAR(peak, 0.738f, 0.001f);
    EXPECT_LT(peak, 0.72f * 1.06f);
    EXPECT_NEAR(s.angleRad, 0.72f, 1e-5f);
}

TEST(HydraulicDoorSpring, ClosesFromRestAndStopsAtZero)
{
    auto s = footrest();
    s.angleRad = 0.72f;
    int firstZero = 0;
    for (int i = 1; i <= 120; ++i) {
        s.step(kFrame, false);
        if (i == 21) {
            EXPECT_NEAR(s.angleRad, 0.31f, 0.005f);
        }
        if (firstZero == 0 && s.angleRad == 0.0f)
            firstZero = i;
        if (firstZero != 0) {
            ASSERT_EQ(s.angleRad, 0.0f) << "step " << i;
        }
    }
    EXPECT_EQ(firstZero, 49);
    EXPECT_EQ(s.targetAngleRad, 0.0f);
}

// Step lengths outside 0.001 ... 0.033 behave exactly like the nearest limit.
TEST(HydraulicDoorSpring, StepLengthIsLimited)
{
    struct Case { float dt; float equivalent; };
    const Case cases[] = {
        {1.0f, 0.033f},
        {0.5f, 0.033f},
        {0.0f, 0.001f},
        {-2.0f, 0.001f},
        {0.0005f, 0.001f},
        {std::numeric_limits<float>::quiet_NaN(), 0.001f},
        {std::numeric_limits<float>::infinity(), 0.033f},
    };
    for (const auto& c : cases) {
        auto a = footrest();
        auto b = footrest();
        for (int i = 0; i < 5; ++i) {
            a.step(c.dt, true);
            b.step(c.equivalent, true);
        }
        EXPECT_EQ(a, b) << "dt " << c.dt;
    }
}

TEST(HydraulicDoorSpring, AngleNeverExceedsUpperLimitOrDropsBelowZero)
{
    auto s = footrest();
    s.angularVelocity = 1000.0f;
    s.step(0.033f, true);
    EXPECT_EQ(s.angleRad, 0.72f * 1.06f);
    EXPECT_GT(s.angularVelocity, 0.0f) << "the velocity is not touched by the limit";

    s.angularVelocity = -1000.0f;
    s.step(0.033f, false);
    EXPECT_EQ(s.angleRad, 0.0f);

    s.angleRad = std::numeric_limits<float>::quiet_NaN();
    s.angularVelocity = 0.0f;
    s.step(kFrame, true);
    EXPECT_EQ(s.angleRad, 0.0f);
}

}  // namespace
}  // namespace korvana
