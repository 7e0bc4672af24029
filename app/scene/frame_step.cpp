// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/frame_step.h"

#include "spring/hydraulic_door_spring.h"

#include <algorithm>
#include <cmath>

namespace cinequill {

float frameTimeStep(double lastTime, double time)
{
    if (lastTime == 0.0)
        return static_cast<float>(1.0 / 60.0);
    const double interval = time - lastTime;
    // Written as "not below" so that a NaN interval also takes the upper limit.
    if (!(interval < 0.033))
        return 0.033f;
    return static_cast<float>(std::max(interval, 0.004));
}

bool springSettled(const korvana::HydraulicDoorSpring& spring)
{
    constexpr float kAngleTolerance = 1e-4f;     // rad
    constexpr float kVelocityTolerance = 1e-3f;  // rad/s
    // Written so that a non-number angle or velocity never counts as settled.
    return std::fabs(spring.angleRad - spring.targetAngleRad) < kAngleTolerance
        && std::fabs(spring.angularVelocity) < kVelocityTolerance;
}

}  // namespace cinequill
