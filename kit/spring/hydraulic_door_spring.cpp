// SPDX-License-Identifier: GPL-3.0-or-later
#include "spring/hydraulic_door_spring.h"

namespace korvana {

void HydraulicDoorSpring::step(float dt, bool holdOpen)
{
    // Written as comparisons rather than std::min/max so that a NaN dt falls to 0.001.
    const float h = (dt >= 0.001f) ? (dt < 0.033f ? dt : 0.033f) : 0.001f;
    targetAngleRad = holdOpen ? maxOpenRad : 0.0f;
    const float acceleration = (targetAngleRad - angleRad) * stiffness - angularVelocity * damping;
    angularVelocity += acceleration * h;
    float next = angleRad + angularVelocity * h;
    const float limit = maxOpenRad * 1.06f;
    if (next > limit)
        next = limit;
    if (!(next >= 0.0f))  // also turns NaN into 0
        next = 0.0f;
    angleRad = next;
}

}  // namespace korvana
