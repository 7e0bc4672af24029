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
//
// Frames are drawn only while the picture can change. Whether the footrests still move after a
// step is springSettled(): within a tenth of a milliradian of where the spring pulls them and
// all but still, a difference far below a pixel.
#pragma once

namespace korvana {
struct HydraulicDoorSpring;
}

namespace cinequill {

float frameTimeStep(double lastTime, double time);

// True when the spring, as its last step left it, has come to rest at its target.
bool springSettled(const korvana::HydraulicDoorSpring& spring);

}  // namespace cinequill
