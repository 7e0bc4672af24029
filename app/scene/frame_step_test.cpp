// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/frame_step.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cinequill {
namespace {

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
    for (const Case& c : cases)
        EXPECT_EQ(frameTimeStep(c.lastTime, c.time), c.expected) << c.what;
}

}  // namespace
}  // namespace cinequill
