// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass.h"

#include "planner/bass_model.h"
#include "planner/bass_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace cinequill::planner {

namespace {

constexpr double kWallGap = 0.25;  // a standard or suggested subwoofer's distance from its walls and the floor
// The largest set size bestPlaceSets is asked for, so suggestions run from 1 up to this many
// subwoofers.
constexpr std::size_t kMaxSuggested = 4;

// Clamps value into [low, high]. When low exceeds high, the max taken last makes low win. Example:
// pin(0, 0.25, 3.75) is 0.25 and pin(4, 0.25, 3.75) is 3.75.
double pin(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

PlanSubwoofer subAt(double x, double y)
{
    // z is kWallGap too, so every subwoofer built here sits 0.25 m above the floor. Its gain,
    // delay and polarity keep PlanSubwoofer's own defaults.
    return {x, y, kWallGap};
}

std::vector<Point3> positionsOf(const std::vector<PlanSubwoofer>& subs)
{
    // Only the positions go on, because unitPressures drives each source with unit drive. Gain,
    // delay and polarity therefore play no part in the placement searches.
    std::vector<Point3> out;
    for (const auto& s : subs)
        out.push_back({s.xM, s.yM, s.zM});
    return out;
}

// The model over the figures' band only: placements are judged by their figures alone.
// Without modes when stopped while listing them.
BassModel bandModel(const Plan& plan, std::stop_token stop)
{
    // Only the first kBassBandCount frequencies of the grid from 20 Hz go in, so each unit
    // response is short and laid out as bassFigures reads it. A stopped bassModes leaves the model
    // without modes, so callers check the token before using it.
    return BassModel(plan.room, bassListeningPoints(plan), bassModes(plan.room, stop), bassFrequencies(kBassBandCount));
}

// The figures of plain subwoofers given by their responses (as BassModel::unitPressures lays
// them out) added together.
BassFigures placementFigures(const std::vector<std::complex<double>>& responses, std::span<const std::size_t> chosen,
                             std::size_t points)
{
    // unitPressures lays responses out as [(s * bands + k) * points + p]. Source s therefore owns
    // a block of perSource values, and i runs through it as k * points + p, the layout bassFigures
    // expects.
    const std::size_t perSource = kBassBandCount * points;
    std::vector<double> levels(perSource);
    for (std::size_t i = 0; i < perSource; ++i) {
        // Pressures are added as complex numbers before the level is taken, so subwoofers out of
        // phase cancel. Two equal and opposite responses sum to 0 and give kBassSilenceDb.
        std::complex<double> sum = 0;
        for (const std::size_t s : chosen)
            sum += responses[s * perSource + i];
        levels[i] = bassLevelDb(sum);
    }
    return bassFigures(levels, points);
}

}  // namespace

double bassLevelDb(std::complex<double> pressure)
{
    const double magnitude = std::abs(pressure);
    // The threshold keeps log10 away from zero, where it would give minus infinity. Example: |p|
    // of 10 gives 20 dB, and 0.1 gives -20 dB.
    return magnitude > 1e-15 ? 20 * std::log10(magnitude) : kBassSilenceDb;
}

std::vector<Point3> bassListeningPoints(const Plan& plan)
{
    std::vector<Point3> points;
    // Seats go row by row, seat by seat, with the main listening position last. bassFigures and
    // computeBass find it at index points - 1, with the seats before it in this order.
    for (int r = 1; r <= plan.seating.rows; ++r) {
        for (int j = 1; j <= plan.seating.seatsPerRow; ++j)
            points.push_back(uprightEye(plan, r, j));
    }
    points.push_back(mainListeningPosition(plan));
    return points;
}

BassFigures bassFigures(std::span<const double> levelsDb, std::size_t points)
{
    // The main listening position is the last point, so the seats are the points before it.
    const std::size_t seats = points - 1;
    double spreads = 0, ranges = 0, total = 0, mlpSum = 0;
    // Only the first kBassBandCount frequencies are read, whatever the span's length. Since the
    // grid ascends from 20 Hz these are the band's, which lets computeBass pass all of its levels.
    for (int k = 0; k < kBassBandCount; ++k) {
        const double* level = &levelsDb[static_cast<std::size_t>(k) * points];
        double sum = 0, low = level[0], high = level[0];
        for (std::size_t p = 0; p < seats; ++p) {
            sum += level[p];
            low = std::min(low, level[p]);
            high = std::max(high, level[p]);
        }
        // The spread is the population standard deviation over the seats. Example: seats at 80, 82
        // and 84 dB give mean 82 and squares 4 + 0 + 4 = 8, so the spread is sqrt(8 / 3) ≈ 1.63 dB
        // and the range is 4 dB.
        const double mean = sum / static_cast<double>(seats);
        double squares = 0;
        for (std::size_t p = 0; p < seats; ++p)
            squares += (level[p] - mean) * (level[p] - mean);
        spreads += std::sqrt(squares / static_cast<double>(seats));
        ranges += high - low;
        total += sum;
        mlpSum += level[seats];
    }
    // The main listening position's figure is its spread across frequency, not across seats.
    // Example over two frequencies: 70 and 74 dB give mean 72 and deviation 2 dB.
    const double mlpMean = mlpSum / kBassBandCount;
    double mlpSquares = 0;
    for (int k = 0; k < kBassBandCount; ++k) {
        const double d = levelsDb[static_cast<std::size_t>(k) * points + seats] - mlpMean;
        mlpSquares += d * d;
    }
    // The mean level divides the sum of every seat's level at every band frequency by the number
    // of those levels.
    return {spreads / kBassBandCount, ranges / kBassBandCount,
            total / (kBassBandCount * static_cast<double>(seats)), std::sqrt(mlpSquares / kBassBandCount)};
}

std::optional<BassReport> computeBass(const Plan& plan, std::stop_token stop)
{
    // An empty mode list, which is what bassModes returns when stopped, ends the report with
    // nothing.
    auto modes = bassModes(plan.room, stop);
    if (modes.empty())
        return std::nullopt;
    // The model is built over bassFrequencies' default grid rather than the band alone. Each
    // seat's levels cover all of it, while bassFigures reads only the band's part.
    const BassModel model(plan.room, bassListeningPoints(plan), std::move(modes), bassFrequencies());
    const auto subs = effectiveSubwoofers(plan);
    // Complex pressure laid out as [k * points + p]; it is empty when stopped partway through the
    // modes.
    const auto pressure = model.pressure(subs, stop);
    if (pressure.empty())
        return std::nullopt;
    const std::size_t points = model.pointCount();
    std::vector<double> levels(pressure.size());
    std::transform(pressure.begin(), pressure.end(), levels.begin(), bassLevelDb);

    BassReport report;
    report.frequenciesHz = model.frequenciesHz();
    const std::size_t frequencies = model.frequencyCount();
    for (int r = 1; r <= plan.seating.rows; ++r) {
        for (int j = 1; j <= plan.seating.seatsPerRow; ++j) {
            // The seat's index among the listening points is the number of seats already reported,
            // because both loops walk rows and seats in the order bassListeningPoints used.
            const std::size_t p = report.seats.size();
            BassSeatLevels seat{r, j, {}};
            for (std::size_t k = 0; k < frequencies; ++k)
                seat.levelsDb.push_back(levels[k * points + p]);
            report.seats.push_back(std::move(seat));
        }
    }
    for (std::size_t k = 0; k < frequencies; ++k)
        report.mlpLevelsDb.push_back(levels[k * points + points - 1]);
    report.figures = bassFigures(levels, points);
    return report;
}

std::vector<BassPlacement> standardPlacements(const Plan& plan, std::stop_token stop)
{
    const auto model = bandModel(plan, stop);
    // bandModel still returns a model when stopped, only without modes. Its unit responses would
    // then all be zero, so stopping here keeps silent figures out.
    if (stop.stop_requested())
        return {};
    const double W = plan.room.widthM, L = plan.room.lengthM, g = kWallGap;
    // Example for a 4 by 6 m room: frontLeft at (0.25, 0.25), backRight at (3.75, 5.75), front at
    // (2, 0.25) and left at (0.25, 3).
    const PlanSubwoofer frontLeft = subAt(g, g), frontRight = subAt(W - g, g), backLeft = subAt(g, L - g),
                        backRight = subAt(W - g, L - g), front = subAt(W / 2, g), back = subAt(W / 2, L - g),
                        left = subAt(g, L / 2), right = subAt(W - g, L / 2);
    std::vector<BassPlacement> placements = {
        {"1 front-left corner", {frontLeft}, {}},
        {"1 front wall middle", {front}, {}},
        {"2 front corners", {frontLeft, frontRight}, {}},
        {"2 opposite corners", {frontLeft, backRight}, {}},
        {"2 front and back middles", {front, back}, {}},
        {"2 side-wall middles", {left, right}, {}},
        {"4 corners", {frontLeft, frontRight, backLeft, backRight}, {}},
        {"4 wall middles", {front, back, left, right}, {}},
        {"4 quarter points", {subAt(W / 4, g), subAt(3 * W / 4, g), subAt(W / 4, L - g), subAt(3 * W / 4, L - g)}, {}},
    };
    // Every subwoofer of every placement once; each placement adds up its own.
    std::vector<PlanSubwoofer> distinct;
    // chosen[i] lists, for placement i, indices into distinct, matched by PlanSubwoofer's ==.
    // Where no positions coincide, the 24 entries need 12 responses rather than 24.
    std::vector<std::vector<std::size_t>> chosen;
    for (const auto& placement : placements) {
        auto& indices = chosen.emplace_back();
        for (const auto& sub : placement.subwoofers) {
            const auto it = std::find(distinct.begin(), distinct.end(), sub);
            // The index is taken before push_back. A new subwoofer's iterator is end(), so its
            // index is distinct.size(), the slot push_back then fills, and the iterator is not
            // used after push_back may move the storage.
            indices.push_back(static_cast<std::size_t>(it - distinct.begin()));
            if (it == distinct.end())
                distinct.push_back(sub);
        }
    }
    // One unit response per distinct position; empty when stopped during the modes.
    const auto responses = model.unitPressures(positionsOf(distinct), stop);
    if (responses.empty())
        return {};
    for (std::size_t i = 0; i < placements.size(); ++i)
        placements[i].figures = placementFigures(responses, chosen[i], model.pointCount());
    return placements;
}

std::vector<PlanSubwoofer> subwooferPlaces(const Plan& plan)
{
    // Nine places along each of the front and back walls, then seven along each side wall, 32 in
    // all. pin moves i = 0 and i = 8 in from the corners, so in a 4 m wide room x runs 0.25, 0.5,
    // 1, ..., 3.5, 3.75.
    const double W = plan.room.widthM, L = plan.room.lengthM, g = kWallGap;
    std::vector<PlanSubwoofer> places;
    for (const double y : {g, L - g}) {
        for (int i = 0; i <= 8; ++i)
            places.push_back(subAt(pin(W * i / 8, g, W - g), y));
    }
    for (const double x : {g, W - g}) {
        // The side walls skip i = 0 and i = 8, whose y of 0 and L lie on the front and back walls.
        // Their y values are not pinned.
        for (int i = 1; i <= 7; ++i)
            places.push_back(subAt(x, L * i / 8));
    }
    return places;
}

namespace {

// Each place's mirror image across the room's middle (x = W/2), or nothing when the places or
// the seats are not symmetric that way. The seats always are, the places by their formula; the
// check keeps the search exact should either ever change.
std::vector<std::size_t> mirrorPlaces(const std::vector<PlanSubwoofer>& places, const std::vector<Point3>& points,
                                      double width)
{
    // Positions count as the same within 1e-9, so a mirrored x computed as width - x still matches
    // despite rounding.
    constexpr double kSame = 1e-9;
    const auto mirrored = [&](double x1, double y1, double z1, double x2, double y2, double z2) {
        return std::abs(x1 - (width - x2)) <= kSame && std::abs(y1 - y2) <= kSame && std::abs(z1 - z2) <= kSame;
    };
    // Every seat must have a mirror among the seats. The last point, the main listening position,
    // is neither checked nor used as a mirror, and one seat without a mirror empties the table.
    for (std::size_t p = 0; p + 1 < points.size(); ++p) {
        const Point3& a = points[p];
        if (std::none_of(points.begin(), points.end() - 1,
                         [&](const Point3& b) { return mirrored(a.x, a.y, a.z, b.x, b.y, b.z); }))
            return {};
    }
    std::vector<std::size_t> mirror;
    // A place on the middle line is its own mirror. Example for W = 4: the front-wall place at x
    // 0.25 maps to the one at x 3.75, and x 2 maps to itself.
    for (const auto& a : places) {
        const auto it = std::find_if(places.begin(), places.end(), [&](const PlanSubwoofer& b) {
            return mirrored(a.xM, a.yM, a.zM, b.xM, b.yM, b.zM);
        });
        if (it == places.end())
            return {};
        mirror.push_back(static_cast<std::size_t>(it - places.begin()));
    }
    return mirror;
}

}  // namespace

std::vector<BassPlacement> suggestSubwoofers(const Plan& plan, std::stop_token stop)
{
    const auto model = bandModel(plan, stop);
    if (stop.stop_requested())
        return {};
    const auto places = subwooferPlaces(plan);
    // Unit responses for all 32 places are worked out once here; the search only adds them
    // together.
    const auto responses = model.unitPressures(positionsOf(places), stop);
    if (responses.empty())
        return {};
    const std::size_t points = model.pointCount();
    // The sets come back as indices into places, which the loop below turns into subwoofers.
    const auto sets = bestPlaceSets(responses, places.size(), points, mirrorPlaces(places, model.points(), plan.room.widthM),
                                    kMaxSuggested, stop);
    std::vector<BassPlacement> out;
    for (const auto& set : sets) {
        BassPlacement placement;
        for (const std::size_t place : set)
            placement.subwoofers.push_back(places[place]);
        // The figures are worked out by the same placementFigures as the standard placements; the
        // name stays empty.
        placement.figures = placementFigures(responses, set, points);
        out.push_back(std::move(placement));
    }
    return out;
}

BassReport fullBassReport(const Plan& plan)
{
    // Nothing stops these sums, so each has its result.
    BassReport report = *computeBass(plan);
    // computeBass leaves configurations and suggestions empty. Each of these two fills one,
    // building its own band model.
    report.configurations = standardPlacements(plan);
    report.suggestions = suggestSubwoofers(plan);
    return report;
}

}  // namespace cinequill::planner
