// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass_plot.h"

#include "planner/report.h"

#include <algorithm>
#include <cmath>

namespace cinequill::planner {

namespace {

// Levels further down than this below the loudest are notches the plot cuts off.
constexpr double kPlotDepthDb = 60;

}  // namespace

// The position is logarithmic: ln(hz / 20) / ln(10) with the default axes, so 63.25 Hz, the
// geometric middle of 20 and 200 Hz, lands at 0.5, and anything below 20 Hz comes out negative.
double BassAxes::fraction(double hz) const
{
    return std::log(hz / lowHz) / std::log(highHz / lowHz);
}

// The level axis is linear: with lowDb -20 and highDb 20, a level of 0 dB lands at 0.5.
double BassAxes::levelFraction(double db) const
{
    return (db - lowDb) / (highDb - lowDb);
}

BassAxes bassAxes(const BassReport& bass)
{
    // Sentinels that any real level replaces; when there are no levels at all, high stays below
    // low.
    double high = -1e300, low = 1e300;
    const auto take = [&](const std::vector<double>& levels) {
        for (const double db : levels) {
            high = std::max(high, db);
            low = std::min(low, db);
        }
    };
    for (const auto& seat : bass.seats)
        take(seat.levelsDb);
    take(bass.mlpLevelsDb);
    BassAxes axes;
    // No seat and no MLP level leaves high below low, and the default axes are returned as they
    // are.
    if (!(high >= low))
        return axes;
    // High 12.3 and low -50 clamp low to -47.7; a range of 60 dB takes 10 dB steps, giving an axis
    // of -50 to 20 dB.
    low = std::max(low, high - kPlotDepthDb);
    axes.stepDb = high - low > 30 ? 10 : 5;
    axes.highDb = std::ceil(high / axes.stepDb) * axes.stepDb;
    axes.lowDb = std::floor(low / axes.stepDb) * axes.stepDb;
    // At least three steps tall, so a flat response still reads as flat.
    while (axes.highDb - axes.lowDb < 3 * axes.stepDb)
        axes.lowDb -= axes.stepDb;
    return axes;
}

std::vector<double> bassFrequencyTicks()
{
    return {20, 30, 40, 50, 60, 80, 100, 150, 200};
}

std::vector<AxialMode> axialModes(const PlanRoom& room)
{
    std::vector<AxialMode> out;
    for (const RoomMode& m : roomModes(room)) {
        if (m.kind != ModeKind::Axial)
            continue;
        // In an axial mode only one index is non-zero, so the index sum is that index: {0, 2, 0}
        // is named "W2".
        const char axis = m.nL ? 'L' : m.nW ? 'W' : 'H';
        out.push_back({m.frequencyHz, axis + std::to_string(m.nL + m.nW + m.nH)});
    }
    return out;
}

}  // namespace cinequill::planner
