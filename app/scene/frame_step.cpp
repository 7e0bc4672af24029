// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/frame_step.h"

#include <algorithm>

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

}  // namespace cinequill
