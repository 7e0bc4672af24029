// SPDX-License-Identifier: GPL-3.0-or-later
//
// The search behind the subwoofer suggestions: among a few dozen places, the set of 1, 2, ...
// places whose responses added together give the seats the most alike levels over the figures'
// band (the lowest mean over the band of the spread of the seats' levels). Every set is
// considered; most are dropped after a few frequencies, when the spread added up so far already
// exceeds the best one's, which is exact because every frequency adds a non-negative spread.
//
//   // responses as BassModel::unitPressures gives them over the band, the last point the MLP
//   const auto sets = bestPlaceSets(responses, 32, points, mirror, 4, stop);
//   sets[1];   // the two places, ascending
#pragma once

#include <complex>
#include <cstddef>
#include <stop_token>
#include <vector>

namespace cinequill::planner {

// For each count from 1 to maxCount (at most 4): the set of that many places, ascending, with
// the lowest spatial spread; within kBassTieDb the higher mean level, then the set that comes
// first in lexicographic order. responses is laid out [(place * band + k) * points + point]
// over the kBassBandCount band frequencies; the last point (the main listening position) is not
// a seat and does not count. mirror, when not empty, gives each place's mirror image across the
// room's middle for seats that are symmetric the same way: a set's mirror image then gives the
// same figures and only the earlier of the two is tried. Empty when stop was requested.
std::vector<std::vector<std::size_t>> bestPlaceSets(const std::vector<std::complex<double>>& responses,
                                                    std::size_t places, std::size_t points,
                                                    std::vector<std::size_t> mirror, std::size_t maxCount,
                                                    std::stop_token stop);

}  // namespace cinequill::planner
