// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room's low-frequency response as a sum of its modes: a shoebox with rigid walls, one decay
// rate for every mode, subwoofers as points. The pressure at a point r from a subwoofer at s, at
// angular frequency w, relative to what one subwoofer gives at 1 m in free field:
//
//   P = g * polarity * exp(-j w tau) * (4 pi c^2 / V) * sum over modes n of
//       psi_n(r) psi_n(s) / (K_n (w_n^2 - w^2 + 2 j delta w))
//
// psi_n the product of the three cosines, K_n one half for each non-zero index, delta =
// 6.91 / RT60. Modes are summed in the order (nL, nW, nH) ascending, nH fastest.
//
//   auto modes = cinequill::planner::bassModes(plan.room);       // up to 500 Hz
//   cinequill::planner::BassModel model(plan.room, {{3.1, 3.66, 1.02}}, std::move(modes), bassFrequencies());
//   const auto p = model.pressure(effectiveSubwoofers(plan));          // [k * points + point]
//
// Whatever does not depend on the subwoofers (the cosines of the mode shapes at the listening
// points, each mode's and each frequency's part of the denominators) is worked out once in the
// constructor, so a moved subwoofer costs only the sum itself. Nothing per mode and frequency is
// kept, nor anything per mode beyond its indices: a denominator is one division, cheaper than
// memory to fill and hold. The work grows with the room's volume, about 13 modes a cubic metre:
// two thousand in a home cinema, millions in the largest room a plan holds (100 m a side), where
// a sum takes seconds; the sums stop early, empty, when asked to.
#pragma once

#include "planner/geometry.h"
#include "planner/plan.h"

#include <complex>
#include <cstddef>
#include <span>
#include <stop_token>
#include <vector>

namespace cinequill::planner {

inline constexpr double kBassMaxModeHz = 500;
inline constexpr int kBassFrequencyCount = 80;  // 20 Hz up, 1/24 octave apart, to 195.8 Hz
inline constexpr int kBassBandCount = 49;       // the first 49: 20 to 80 Hz

// 20 * 2^(k/24) Hz.
double bassFrequencyHz(int k);
// The first count of them.
std::vector<double> bassFrequencies(int count = kBassFrequencyCount);

struct BassMode {
    int nL = 0;
    int nW = 0;
    int nH = 0;
    bool operator==(const BassMode&) const = default;
};

double modeFrequencyHz(const PlanRoom& room, const BassMode& mode);

// Every mode with a frequency up to kBassMaxModeHz, (0,0,0) included, in summation order; none
// when stop was requested before the list was complete (a room always has the (0,0,0) mode).
std::vector<BassMode> bassModes(const PlanRoom& room, std::stop_token stop = {});
// How many there are, without listing them: about 13 a cubic metre.
std::size_t bassModeCount(const PlanRoom& room);

class BassModel {
public:
    BassModel(const PlanRoom& room, std::vector<Point3> points, std::vector<BassMode> modes,
              std::vector<double> frequenciesHz);

    std::size_t pointCount() const { return m_points.size(); }
    std::size_t frequencyCount() const { return m_frequencies.size(); }
    const std::vector<Point3>& points() const { return m_points; }
    const std::vector<double>& frequenciesHz() const { return m_frequencies; }

    // The pressure of these subwoofers together at every point and frequency, point fastest:
    // [k * pointCount() + point]. Empty when stop was requested before the sum ended.
    std::vector<std::complex<double>> pressure(std::span<const PlanSubwoofer> subwoofers,
                                               std::stop_token stop = {}) const;

    // The pressure of one plain subwoofer (gain 0 dB, no delay, polarity +1) at each source, laid
    // out [(source * frequencyCount() + k) * pointCount() + point]. The same sums as pressure()
    // regrouped: sources and points that share a y and a z (a wall's places, a row's seats)
    // share the sum over the length and height indices, which makes dozens of sources cheap.
    // Empty when stop was requested before the sum ended.
    std::vector<std::complex<double>> unitPressures(std::span<const Point3> sources, std::stop_token stop = {}) const;

private:
    struct Axes {
        std::vector<double> l;  // cos(nL pi y / L)
        std::vector<double> w;  // cos(nW pi x / W)
        std::vector<double> h;  // cos(nH pi z / H)
    };
    Axes axesAt(const Point3& p) const;
    // Mode n's 1 / (K (w_n^2 - w^2 + 2 j delta w)) at every frequency.
    void denominators(std::size_t n, double* re, double* im) const;

    PlanRoom m_room;
    std::vector<Point3> m_points;
    std::vector<BassMode> m_modes;
    std::vector<double> m_frequencies;
    int m_maxL = 0;
    int m_maxW = 0;
    int m_maxH = 0;
    double m_scale = 0;                // 4 pi c^2 / V
    std::vector<double> m_square;      // w^2 of each frequency
    std::vector<double> m_damping;     // 2 delta w of each frequency
    std::vector<Axes> m_pointAxes;
};

}  // namespace cinequill::planner
