// SPDX-License-Identifier: GPL-3.0-or-later
//
// The axes of a plot of every seat's bass level, shared by the mounting sheet and the Plan
// panel so that both show the same picture: frequency on a logarithmic axis from 20 to 200 Hz,
// level on an axis of whole 5 or 10 dB steps that holds every seat's levels (down to 60 dB below
// the loudest, past which a notch is drawn off the plot), the 20 to 80 Hz band the figures cover,
// and the room's axial modes to mark on the frequency axis.
//
//   const BassAxes axes = bassAxes(bass);
//   const double x = left + axes.fraction(hz) * width;          // 0 at 20 Hz, 1 at 200 Hz
//   const double y = top + (1 - axes.levelFraction(db)) * height;
#pragma once

#include "planner/bass.h"

#include <string>
#include <vector>

namespace cinequill::planner {

struct BassAxes {
    double lowHz = 20;
    double highHz = 200;
    double bandHighHz = 80;
    double lowDb = -20;
    double highDb = 20;
    double stepDb = 10;

    // Where a frequency and a level lie along their axes, 0 to 1 (outside for values off the
    // plot).
    double fraction(double hz) const;
    double levelFraction(double db) const;
};

BassAxes bassAxes(const BassReport& bass);

// The labelled frequencies of the axis.
std::vector<double> bassFrequencyTicks();

// The room's axial modes (one index non-zero) up to the plot's 200 Hz, ascending, with their
// names ("L1" for the first length mode, "W2", "H1").
struct AxialMode {
    double frequencyHz = 0;
    std::string name;
};
std::vector<AxialMode> axialModes(const PlanRoom& room);

}  // namespace cinequill::planner
