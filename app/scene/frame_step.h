// SPDX-License-Identifier: GPL-3.0-or-later
//
// The time step of one rendered frame, derived from the render time of this frame and of the
// previous one. The first frame (no previous time, 0) steps by 1/60 s; later frames by the
// measured interval limited to 4 ms ... 33 ms, so a stalled frame never makes the footrests
// jump and a burst of frames still moves them.
//
//   cinequill::frameTimeStep(0.0, 12.5);    // 1/60
//   cinequill::frameTimeStep(12.5, 12.6);   // 0.033
//   cinequill::frameTimeStep(12.5, 12.501); // 0.004
#pragma once

namespace cinequill {

float frameTimeStep(double lastTime, double time);

}  // namespace cinequill
