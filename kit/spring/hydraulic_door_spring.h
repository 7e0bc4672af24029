// SPDX-License-Identifier: GPL-3.0-or-later
//
// HydraulicDoorSpring: a damped angular spring that opens and closes a hinged part like a
// hydraulic strut. A plain value: no references, no allocation, no side effects.
//
//   korvana::HydraulicDoorSpring spring(0.72f, 20.0f, 6.6f);
//   spring.step(1.0f / 60.0f, /*holdOpen=*/true);   // angleRad moves toward 0.72
#pragma once

namespace korvana {

struct HydraulicDoorSpring {
    float angleRad = 0.0f;         // 0 is closed
    float angularVelocity = 0.0f;  // rad/s
    float targetAngleRad = 0.0f;   // rewritten on every step: 0 or maxOpenRad
    float maxOpenRad = 0.0f;
    float stiffness = 0.0f;        // 1/s^2
    float damping = 0.0f;          // 1/s

    HydraulicDoorSpring() = default;
    HydraulicDoorSpring(float maxOpen, float stiffnessPerS2, float dampingPerS)
        : maxOpenRad(maxOpen), stiffness(stiffnessPerS2), damping(dampingPerS) {}

    // Advances the spring by one semi-implicit Euler step of dt seconds (limited to
    // 0.001 ... 0.033; a non-number step counts as 0.001). The angle stays within
    // 0 ... 1.06 x maxOpenRad; the velocity is left alone when a limit is hit.
    void step(float dt, bool holdOpen);

    bool operator==(const HydraulicDoorSpring&) const = default;
};

}  // namespace korvana
