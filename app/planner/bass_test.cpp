// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass.h"
#include "planner/bass_json.h"
#include "planner/bass_model.h"
#include "planner/bass_text.h"
#include "planner/plan_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

namespace cinequill::planner {
namespace {

constexpr double kPi = std::numbers::pi;

double scaleOf(const PlanRoom& room)
{
    return 4 * kPi * 343.0 * 343.0 / (room.lengthM * room.widthM * room.heightM);
}

// psi_n is the product of the three cosines, with x measured across the width, y along the length
// and z up the height, as the model takes them.
double shape(const PlanRoom& room, const BassMode& m, const Point3& p)
{
    return std::cos(m.nW * kPi * p.x / room.widthM) * std::cos(m.nL * kPi * p.y / room.lengthM) *
           std::cos(m.nH * kPi * p.z / room.heightM);
}

// Levels of one subwoofer at every point and frequency of a model.
std::vector<double> levels(const BassModel& model, const PlanSubwoofer& sub)
{
    std::vector<double> out;
    // A span of one subwoofer; the result is laid out [k * pointCount() + point] like pressure()
    // itself.
    for (const auto& p : model.pressure({&sub, 1}))
        out.push_back(bassLevelDb(p));
    return out;
}

// Plain subwoofers on the floor plane.
PlanSubwoofer sub(double x, double y)
{
    // The remaining fields keep their defaults, which the tests rely on to mean gain 0 dB, no
    // delay and polarity +1.
    return {x, y, 0.25};
}

// A room with 2 rows of 3 seats centred in it, as the multi-subwoofer studies seat their
// listeners.
Plan centredArea()
{
    Plan plan;
    plan.seating.rowPitchM = 1.2;
    plan.seating.seatWidthM = 0.7;
    // The two rows, 1.2 m apart, then straddle the room's middle, one at L/2 - 0.6 and one at L/2
    // + 0.6.
    plan.seating.firstRowM = plan.room.lengthM / 2 - plan.seating.rowPitchM / 2;
    plan.seating.risersM = {0, 0};
    return plan;
}

TEST(BassModel, ModesUpTo500HzInSummationOrder)
{
    const PlanRoom room{5.3, 4.1, 2.7, 0.4};
    const auto modes = bassModes(room);
    // Every mode of the room up to 500 Hz, counted apart.
    std::size_t expected = 0;
    // Each mode is counted apart up to index 39 on every axis; for this room 500 Hz needs at most
    // nL = 15 (500 * 2 * 5.3 / 343), so 40 covers every mode.
    for (int l = 0; l < 40; ++l)
        for (int w = 0; w < 40; ++w)
            for (int h = 0; h < 40; ++h)
                expected += modeFrequencyHz(room, {l, w, h}) <= 500;
    EXPECT_EQ(modes.size(), expected);
    EXPECT_EQ(modes.front(), (BassMode{0, 0, 0}));
    for (std::size_t i = 1; i < modes.size(); ++i) {
        const auto& a = modes[i - 1];
        const auto& b = modes[i];
        // A strict tuple order proves both that nH runs fastest and that no mode appears twice.
        ASSERT_TRUE(std::tie(a.nL, a.nW, a.nH) < std::tie(b.nL, b.nW, b.nH)) << i;
    }
    // 343 / (2 * 7.4) = 23.176 Hz, the first length mode.
    EXPECT_NEAR(modeFrequencyHz({7.4, 6.2, 3.0, 0.4}, {1, 0, 0}), 23.176, 0.0005);

    // 20 * 2^(k/24): k = 48 is two octaves up, exactly 80 Hz, and k = 79 is the top of the 80
    // frequencies.
    EXPECT_EQ(bassFrequencyHz(0), 20);
    EXPECT_EQ(bassFrequencyHz(48), 80);
    EXPECT_NEAR(bassFrequencyHz(79), 195.8486, 0.0001);
    EXPECT_EQ(bassModeCount(room), modes.size());
    // A room far larger than a home cinema is modelled all the same, mode for mode: about 13
    // modes a cubic metre.
    Plan hall;
    // 30 x 20 x 10 m is 6000 m^3, hence bounds of 13 and 15 modes a cubic metre.
    hall.room = {30, 20, 10, 2};
    const auto hallModes = bassModeCount(hall.room);
    EXPECT_GT(hallModes, 13u * 6000);
    EXPECT_LT(hallModes, 15u * 6000);
    const auto bass = computeBass(hall);
    ASSERT_TRUE(bass.has_value());
    for (const double level : bass->mlpLevelsDb)
        EXPECT_TRUE(std::isfinite(level) && level > kBassSilenceDb);
}

// With one mode kept, the response is a resonance whose peak lies at sqrt(wn^2 - 2 delta^2) and
// is C |psi psi| / (K 2 delta sqrt(wn^2 - delta^2)) high.
TEST(BassModel, OneModeIsItsClosedFormResonance)
{
    const PlanRoom room{7.4, 6.2, 3.0, 0.5};
    const Point3 ear{2.1, 3.3, 1.1};
    const PlanSubwoofer at{0.4, 0.7, 0.3};
    // 6.91 / RT60: an RT60 of 0.5 s gives delta = 13.82 per second.
    const double delta = 6.91 / room.rt60S;
    struct Case {
        BassMode mode;
        double k;
    };
    // k stands for K_n, one half for each non-zero index: 0.5 with one index, 0.25 with two, 0.125
    // with three.
    for (const Case c : {Case{{1, 0, 0}, 0.5}, Case{{0, 2, 0}, 0.5}, Case{{1, 1, 0}, 0.25}, Case{{2, 1, 1}, 0.125}}) {
        SCOPED_TRACE(std::to_string(c.mode.nL) + std::to_string(c.mode.nW) + std::to_string(c.mode.nH));
        const double wn = 2 * kPi * modeFrequencyHz(room, c.mode);
        const double peakHz = std::sqrt(wn * wn - 2 * delta * delta) / (2 * kPi);
        const double height = scaleOf(room) * std::abs(shape(room, c.mode, ear) * shape(room, c.mode, {at.xM, at.yM, at.zM})) /
                              (c.k * 2 * delta * std::sqrt(wn * wn - delta * delta));
        // The frequencies lie 0.01 Hz either side of the closed-form peak, so the middle one must
        // match the height and stand above its neighbours.
        const BassModel model(room, {ear}, {c.mode}, {peakHz - 0.01, peakHz, peakHz + 0.01});
        const auto level = levels(model, at);
        EXPECT_NEAR(level[1], 20 * std::log10(height), 1e-9);
        EXPECT_LT(level[0], level[1]);
        EXPECT_LT(level[2], level[1]);
    }
}

// Below the first mode the room is a pressure chamber: the (0,0,0) term, which rises toward
// the lowest frequencies, is all that is left.
TEST(BassModel, BelowTheFirstModeTheLevelRisesAsTheZeroModeDoes)
{
    // The first mode is 343 / (2 * 3.0) = 57.2 Hz, well above every frequency tried.
    const PlanRoom room{3.0, 2.5, 2.4, 0.3};  // first mode 57 Hz
    const Point3 ear{1.2, 1.9, 1.1};
    const PlanSubwoofer at{0.25, 0.25, 0.25};
    // Each step is about a factor of 1.4 in frequency, so about 1.96 in w^2, a fall of nearly 6 dB
    // for the zero mode; the full model must fall by more than 2 dB.
    const std::vector<double> frequencies{10, 14, 20, 28, 40};
    const BassModel zero(room, {ear}, {{0, 0, 0}}, frequencies);
    const BassModel full(room, {ear}, bassModes(room), frequencies);
    const auto zeroLevels = levels(zero, at);
    const auto fullLevels = levels(full, at);
    const double delta = 6.91 / room.rt60S;
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        const double w = 2 * kPi * frequencies[k];
        // For (0,0,0), psi is 1, K is 1 and w_n is 0, so the term is C / |-w^2 + 2j delta w|, that
        // is C / hypot(w^2, 2 delta w).
        EXPECT_NEAR(zeroLevels[k], 20 * std::log10(scaleOf(room) / std::hypot(w * w, 2 * delta * w)), 1e-9);
        if (k > 0) {
            EXPECT_GT(fullLevels[k - 1], fullLevels[k] + 2) << frequencies[k];
        }
    }
    // At 10 Hz the other modes add next to nothing; at 40 Hz, nearer the 57 Hz mode, they move the
    // level by more than 3 dB.
    EXPECT_NEAR(fullLevels[0], zeroLevels[0], 0.5);
    EXPECT_GT(std::abs(fullLevels[4] - zeroLevels[4]), 3);  // nearer the first mode the others count
}

// Each mode's term holds psi(r) psi(s), which is symmetric in the two points, so swapping source
// and listener must give the same level to within rounding.
TEST(BassModel, SwappingSubwooferAndListenerGivesTheSameLevel)
{
    const PlanRoom room{6.3, 4.9, 2.8, 0.45};
    const auto modes = bassModes(room);
    const auto frequencies = bassFrequencies();
    const Point3 pairs[][2] = {{{0.25, 0.25, 0.25}, {2.0, 3.5, 1.1}},
                               {{4.6, 6.0, 2.5}, {1.3, 0.8, 0.4}},
                               {{2.45, 3.15, 1.4}, {0.1, 6.2, 2.7}}};
    for (const auto& pair : pairs) {
        const BassModel here(room, {pair[0]}, modes, frequencies);
        const BassModel there(room, {pair[1]}, modes, frequencies);
        // The other point of the pair becomes a plain subwoofer, heard at the model's one point.
        const auto a = levels(here, {pair[1].x, pair[1].y, pair[1].z});
        const auto b = levels(there, {pair[0].x, pair[0].y, pair[0].z});
        for (std::size_t k = 0; k < a.size(); ++k)
            ASSERT_NEAR(a[k], b[k], 1e-9) << frequencies[k];
    }
}

// Two subwoofers mirrored across the room's length: in the same polarity the odd length modes
// cancel, in opposite polarity the even ones, (0,0,0) and its rise below the first mode among
// them. What is left is twice one subwoofer's part in the other modes.
TEST(BassModel, MirroredSubwoofersCancelHalfTheLengthModes)
{
    // Mirroring y to L - y multiplies cos(nL pi y / L) by (-1)^nL, so the two subwoofers' terms
    // add for even nL and cancel for odd nL in the same polarity, and the other way round in
    // opposite polarity.
    const PlanRoom room{6.8, 5.1, 2.9, 0.4};
    const auto modes = bassModes(room);
    std::vector<BassMode> even, odd;
    for (const auto& m : modes)
        (m.nL % 2 == 0 ? even : odd).push_back(m);
    const std::vector<Point3> ears{{2.1, 2.9, 1.1}, {2.55, 4.4, 1.3}, {0.9, 1.0, 0.7}};
    const auto frequencies = bassFrequencies();
    const BassModel all(room, ears, modes, frequencies);
    const PlanSubwoofer front{1.3, 0.4, 0.3};
    const PlanSubwoofer back{1.3, room.lengthM - 0.4, 0.3};
    for (const int polarity : {1, -1}) {
        SCOPED_TRACE(polarity);
        PlanSubwoofer mirrored = back;
        mirrored.polarity = polarity;
        const PlanSubwoofer pair[] = {front, mirrored};
        const auto both = all.pressure(pair);
        // The kept modes are the ones that survive the given polarity, and each of them is
        // doubled.
        const BassModel kept(room, ears, polarity == 1 ? even : odd, frequencies);
        const auto half = kept.pressure({&front, 1});
        for (std::size_t i = 0; i < both.size(); ++i)
            ASSERT_LT(std::abs(both[i] - 2.0 * half[i]), 1e-9 * std::abs(half[i])) << i;
    }
    // Opposite polarity takes the pressure-chamber rise away: far below the first mode (25 Hz)
    // the pair is far below one of them.
    const BassModel low(room, ears, modes, {5});
    PlanSubwoofer inverted = back;
    inverted.polarity = -1;
    const PlanSubwoofer pair[] = {front, inverted};
    EXPECT_LT(bassLevelDb(low.pressure(pair)[0]), bassLevelDb(low.pressure({&front, 1})[0]) - 10);
}

// Gain scales, polarity flips, delay turns the phase: a copy of a subwoofer delayed by tau adds
// |1 + exp(-j w tau)| to it.
TEST(BassModel, GainPolarityAndDelayOfASubwoofer)
{
    const PlanRoom room{7.4, 6.2, 3.0, 0.4};
    const auto frequencies = bassFrequencies();
    // There are two points, so index i belongs to frequency i / 2.
    const BassModel model(room, {{3.1, 3.66, 1.02}, {2.2, 5.49, 1.32}}, bassModes(room), frequencies);
    const PlanSubwoofer plain{0.25, 0.25, 0.25};
    const auto base = model.pressure({&plain, 1});
    PlanSubwoofer louder = plain;
    louder.gainDb = -7.5;
    louder.polarity = -1;
    // -7.5 dB with polarity -1 must give -10^(-7.5/20), about -0.42, times the plain pressure.
    const auto scaled = model.pressure({&louder, 1});
    for (const double delayMs : {0.0, 2.5, 17.0}) {
        PlanSubwoofer late = plain;
        late.delayMs = delayMs;
        const PlanSubwoofer pair[] = {plain, late};
        const auto both = model.pressure(pair);
        for (std::size_t i = 0; i < base.size(); ++i) {
            const double w = 2 * kPi * frequencies[i / 2];
            // The delay is given in ms and converted to seconds; 0 ms must give exactly twice the
            // plain pressure.
            const auto expected = base[i] * (1.0 + std::polar(1.0, -w * delayMs / 1000));
            ASSERT_LT(std::abs(both[i] - expected), 1e-9 * std::abs(base[i])) << delayMs << " " << i;
        }
    }
    for (std::size_t i = 0; i < base.size(); ++i)
        ASSERT_LT(std::abs(scaled[i] + std::pow(10.0, -7.5 / 20) * base[i]), 1e-9 * std::abs(base[i])) << i;
}

// The regrouped sums that make dozens of places cheap agree with the formula's own order.
TEST(BassModel, UnitPressuresAgreeWithThePressureOfOneSubwoofer)
{
    Plan plan;
    plan.room = {8.5, 6.2, 3.0, 0.4};
    plan.seating.rows = 3;
    plan.seating.risersM = {0, 0.3, 0.6};
    const auto points = bassListeningPoints(plan);
    const BassModel model(plan.room, points, bassModes(plan.room), bassFrequencies(kBassBandCount));
    const std::vector<Point3> sources{{0.25, 0.25, 0.25}, {3.1, 8.25, 0.25}, {0.25, 4.25, 0.25}, {1.7, 2.2, 2.9}};
    // The grouped layout [(source * band + k) * points + point] puts each source's block at s *
    // direct.size().
    const auto grouped = model.unitPressures(sources);
    ASSERT_EQ(grouped.size(), sources.size() * kBassBandCount * points.size());
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const PlanSubwoofer one{sources[s].x, sources[s].y, sources[s].z};
        const auto direct = model.pressure({&one, 1});
        for (std::size_t i = 0; i < direct.size(); ++i)
            ASSERT_LT(std::abs(grouped[s * direct.size() + i] - direct[i]), 1e-9 * std::abs(direct[i])) << s << " " << i;
    }
}

// Two rows of four seats give 8 seats. The second subwoofer has gain -3 dB, delay 4 ms and
// polarity -1.
TEST(Bass, ReportHoldsEverySeatAndTheFiguresOfItsLevels)
{
    Plan plan;
    plan.seating.seatsPerRow = 4;
    plan.subwoofers = {{0.3, 0.3, 0.3}, {5.9, 7.1, 0.3, -3, 4, -1}};
    const auto bass = computeBass(plan).value();
    ASSERT_EQ(bass.frequenciesHz, bassFrequencies());
    ASSERT_EQ(bass.seats.size(), 8u);
    // Seats run row by row and are numbered from 1, so index 5 is row 2, seat 2.
    EXPECT_EQ(bass.seats[5].row, 2);
    EXPECT_EQ(bass.seats[5].seat, 2);
    const auto points = bassListeningPoints(plan);
    const BassModel model(plan.room, points, bassModes(plan.room), bassFrequencies());
    const auto pressure = model.pressure(plan.subwoofers);
    std::vector<double> band;
    // All 80 frequencies are checked against the report; only the first 49, the 20 to 80 Hz band,
    // go into band, nine levels a frequency, with the MLP last.
    for (std::size_t k = 0; k < 80; ++k) {
        for (std::size_t p = 0; p < points.size(); ++p) {
            const double level = bassLevelDb(pressure[k * points.size() + p]);
            if (k < kBassBandCount)
                band.push_back(level);
            if (p < 8)
                ASSERT_EQ(bass.seats[p].levelsDb[k], level);
            else
                ASSERT_EQ(bass.mlpLevelsDb[k], level);
        }
    }
    // The figures by their definitions, over the 49 frequencies from 20 to 80 Hz.
    double spread = 0, range = 0, total = 0, mlp = 0;
    for (std::size_t k = 0; k < kBassBandCount; ++k) {
        // The eight seats of frequency k; the MLP is at k * 9 + 8.
        const auto first = band.begin() + static_cast<std::ptrdiff_t>(k * 9);
        const std::vector<double> seats(first, first + 8);
        double mean = 0;
        for (const double l : seats)
            mean += l / 8;
        double variance = 0;
        for (const double l : seats)
            variance += (l - mean) * (l - mean) / 8;
        // Each figure is averaged over the band: the population deviation across seats, the
        // max-min range, the mean level and the MLP's own level.
        spread += std::sqrt(variance) / kBassBandCount;
        range += (*std::max_element(seats.begin(), seats.end()) - *std::min_element(seats.begin(), seats.end())) /
                 kBassBandCount;
        total += mean / kBassBandCount;
        mlp += band[k * 9 + 8] / kBassBandCount;
    }
    double mlpVariance = 0;
    for (std::size_t k = 0; k < kBassBandCount; ++k)
        mlpVariance += (band[k * 9 + 8] - mlp) * (band[k * 9 + 8] - mlp) / kBassBandCount;
    EXPECT_NEAR(bass.figures.spatialStdDb, spread, 1e-9);
    EXPECT_NEAR(bass.figures.maxMinusMinDb, range, 1e-9);
    EXPECT_NEAR(bass.figures.meanLevelDb, total, 1e-9);
    EXPECT_NEAR(bass.figures.mlpDeviationDb, std::sqrt(mlpVariance), 1e-9);
    // Without subwoofers of its own the plan has one at the front wall's middle.
    Plan own = plan;
    // The implicit subwoofer must give figures identical to a plain one at the front wall's
    // middle.
    own.subwoofers = {sub(plan.room.widthM / 2, 0.25)};
    plan.subwoofers.clear();
    EXPECT_EQ(computeBass(plan), computeBass(own));
}

TEST(Bass, StandardPlacementsNamesAndPositions)
{
    Plan plan;
    plan.room = {8.2, 5.6, 2.7, 0.4};
    // g is the 0.25 m gap from the walls that sub() also uses for its height.
    const double W = 5.6, L = 8.2, g = 0.25;
    const auto placements = standardPlacements(plan);
    const std::vector<std::pair<std::string, std::vector<PlanSubwoofer>>> expected = {
        {"1 front-left corner", {sub(g, g)}},
        {"1 front wall middle", {sub(W / 2, g)}},
        {"2 front corners", {sub(g, g), sub(W - g, g)}},
        {"2 opposite corners", {sub(g, g), sub(W - g, L - g)}},
        {"2 front and back middles", {sub(W / 2, g), sub(W / 2, L - g)}},
        {"2 side-wall middles", {sub(g, L / 2), sub(W - g, L / 2)}},
        {"4 corners", {sub(g, g), sub(W - g, g), sub(g, L - g), sub(W - g, L - g)}},
        {"4 wall middles", {sub(W / 2, g), sub(W / 2, L - g), sub(g, L / 2), sub(W - g, L / 2)}},
        {"4 quarter points", {sub(W / 4, g), sub(3 * W / 4, g), sub(W / 4, L - g), sub(3 * W / 4, L - g)}},
    };
    ASSERT_EQ(placements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(placements[i].name, expected[i].first);
        EXPECT_EQ(placements[i].subwoofers, expected[i].second) << expected[i].first;
        // Each placement's figures are those of a plan with its subwoofers.
        Plan with = plan;
        with.subwoofers = expected[i].second;
        const auto figures = computeBass(with)->figures;
        EXPECT_NEAR(placements[i].figures.spatialStdDb, figures.spatialStdDb, 1e-9);
        EXPECT_NEAR(placements[i].figures.meanLevelDb, figures.meanLevelDb, 1e-9);
        EXPECT_NEAR(placements[i].figures.mlpDeviationDb, figures.mlpDeviationDb, 1e-9);
    }
    // Every standard placement stands on the places a suggestion chooses from.
    const auto places = subwooferPlaces(plan);
    // There are 32 candidate places; the four indices checked pin down their order: front wall
    // middle, back-left corner, and the left and right side walls at L/8 and 7L/8.
    ASSERT_EQ(places.size(), 32u);
    for (const auto& p : placements) {
        for (const auto& s : p.subwoofers)
            EXPECT_NE(std::find(places.begin(), places.end(), s), places.end()) << p.name;
    }
    EXPECT_EQ(places[4], sub(W / 2, g));
    EXPECT_EQ(places[9], sub(g, L - g));
    EXPECT_EQ(places[18], sub(g, L / 8));
    EXPECT_EQ(places[31], sub(W - g, L * 7 / 8));
}

// Every set of places tried in full, without the search's shortcuts: the lowest spread, within
// 1e-9 dB the higher mean level, then the earlier set.
std::vector<std::vector<std::size_t>> bruteForce(const Plan& plan)
{
    const auto places = subwooferPlaces(plan);
    const auto points = bassListeningPoints(plan);
    // Only the 49 band frequencies are modelled, as the figures need.
    const BassModel model(plan.room, points, bassModes(plan.room), bassFrequencies(kBassBandCount));
    std::vector<Point3> sources;
    for (const auto& p : places)
        sources.push_back({p.xM, p.yM, p.zM});
    const auto responses = model.unitPressures(sources);
    const std::size_t perPlace = kBassBandCount * points.size();
    std::vector<std::vector<std::size_t>> best;
    for (std::size_t count = 1; count <= 4; ++count) {
        std::vector<std::size_t> set(count), top;
        for (std::size_t i = 0; i < count; ++i)
            set[i] = i;
        double topSpread = 0, topMean = 0;
        while (true) {
            // Levels at every point, the MLP included, are laid out [k * points + point] so that
            // bassFigures can split seats from the MLP.
            std::vector<double> levels(perPlace);
            for (std::size_t i = 0; i < perPlace; ++i) {
                std::complex<double> sum = 0;
                for (const std::size_t s : set)
                    sum += responses[s * perPlace + i];
                levels[i] = bassLevelDb(sum);
            }
            const BassFigures f = bassFigures(levels, points.size());
            // A later set replaces the best only when it is strictly better beyond 1e-9, so a tie
            // stays with the earlier set in lexicographic order.
            if (top.empty() || f.spatialStdDb < topSpread - 1e-9 ||
                (f.spatialStdDb <= topSpread + 1e-9 && f.meanLevelDb > topMean + 1e-9)) {
                top = set;
                topSpread = f.spatialStdDb;
                topMean = f.meanLevelDb;
            }
            // This is the next combination: with 32 places and count 2, {3, 31} has its last slot
            // at its maximum, 32 - 2 + 1 = 31, so the first slot steps to 4 and the result is {4,
            // 5}.
            std::size_t i = count;
            while (i > 0 && set[i - 1] == places.size() - count + i - 1)
                --i;
            if (i == 0)
                break;
            ++set[i - 1];
            for (std::size_t j = i; j < count; ++j)
                set[j] = set[j - 1] + 1;
        }
        best.push_back(top);
    }
    return best;
}

TEST(Bass, SuggestionsAreTheBestSetsOfPlaces)
{
    Plan plan;
    plan.room = {5.2, 4.3, 2.6, 0.35};
    plan.seating.firstRowM = 2.4;
    plan.seating.rowPitchM = 1.2;
    plan.seating.seatWidthM = 0.7;
    plan.screen.diagonalIn = 100;
    // One suggestion each for 1 to 4 subwoofers.
    const auto suggestions = suggestSubwoofers(plan);
    ASSERT_EQ(suggestions.size(), 4u);
    const auto places = subwooferPlaces(plan);
    const auto expected = bruteForce(plan);
    for (std::size_t c = 0; c < 4; ++c) {
        std::vector<PlanSubwoofer> subs;
        for (const std::size_t i : expected[c])
            subs.push_back(places[i]);
        EXPECT_EQ(suggestions[c].subwoofers, subs) << c + 1 << " subwoofers";
    }

    // One subwoofer: the best of the places each put in the plan on its own.
    const PlanSubwoofer* bestPlace = nullptr;
    double bestSpread = 0, bestMean = 0;
    for (const auto& place : places) {
        Plan with = plan;
        with.subwoofers = {place};
        const auto f = computeBass(with)->figures;
        if (!bestPlace || f.spatialStdDb < bestSpread - 1e-9 ||
            (f.spatialStdDb <= bestSpread + 1e-9 && f.meanLevelDb > bestMean + 1e-9)) {
            bestPlace = &place;
            bestSpread = f.spatialStdDb;
            bestMean = f.meanLevelDb;
        }
    }
    EXPECT_EQ(suggestions[0].subwoofers, std::vector<PlanSubwoofer>{*bestPlace});
    EXPECT_NEAR(suggestions[0].figures.spatialStdDb, bestSpread, 1e-9);

    // Never worse than the standard placement of the same count.
    for (const auto& standard : standardPlacements(plan))
        EXPECT_LE(suggestions[standard.subwoofers.size() - 1].figures.spatialStdDb,
                  standard.figures.spatialStdDb + 1e-9)
            << standard.name;
}

TEST(Bass, ARequestedStopEndsTheSumsEmpty)
{
    std::stop_source stop;
    // Stop is already requested before each call starts, so every sum must end empty; a fresh
    // source's token never stops, and the result is there.
    stop.request_stop();
    EXPECT_TRUE(suggestSubwoofers(Plan{}, stop.get_token()).empty());
    EXPECT_TRUE(standardPlacements(Plan{}, stop.get_token()).empty());
    EXPECT_FALSE(computeBass(Plan{}, stop.get_token()).has_value());
    EXPECT_TRUE(computeBass(Plan{}, std::stop_source().get_token()).has_value());
}

// Several subwoofers make the seats alike: in a room with a centred area of 2 rows of 3,
// one corner subwoofer leaves about 4 dB of spread, four at the wall middles or at the quarter
// points less than 1 dB.
TEST(Bass, FourSubwoofersMakeACentredAreaAlike)
{
    const auto placements = standardPlacements(centredArea());
    const auto figures = [&](const std::string& name) {
        return std::find_if(placements.begin(), placements.end(), [&](const auto& p) { return p.name == name; })
            ->figures.spatialStdDb;
    };
    EXPECT_GT(figures("1 front-left corner"), 3);
    EXPECT_LT(figures("1 front-left corner"), 5);
    EXPECT_LT(figures("4 wall middles"), 1);
    EXPECT_LT(figures("4 quarter points"), 1);
}


TEST(BassJson, TheReportsBassKey)
{
    Plan plan;
    plan.subwoofers = {{0.3, 0.3, 0.3, -2, 1.5, -1}};
    const auto bass = fullBassReport(plan);
    const auto doc = nlohmann::json::parse(writeReportJson(computeReport(plan), bass).value());
    const auto& b = doc["bass"];
    // 80 frequencies, of which index 48 is 80 Hz.
    EXPECT_EQ(b["frequenciesHz"].size(), 80u);
    EXPECT_EQ(b["frequenciesHz"][48], 80);
    // The default plan seats two rows of three, so seat index 4 is row 2, seat 2.
    ASSERT_EQ(b["seats"].size(), 6u);
    EXPECT_EQ(b["seats"][4]["row"], 2);
    EXPECT_EQ(b["seats"][4]["seat"], 2);
    EXPECT_EQ(b["seats"][4]["levelsDb"].size(), 80u);
    EXPECT_EQ(b["mlpLevelsDb"][79], bass.mlpLevelsDb[79]);
    EXPECT_EQ(b["spatialStdDb"], bass.figures.spatialStdDb);
    EXPECT_EQ(b["mlpDeviationDb"], bass.figures.mlpDeviationDb);
    ASSERT_EQ(b["configurations"].size(), 9u);
    EXPECT_EQ(b["configurations"][3]["name"], "2 opposite corners");
    // The default room's far corner minus the 0.25 m gap: 5.95 across, 7.15 along.
    EXPECT_EQ(b["configurations"][3]["subwoofers"][1],
              nlohmann::json::parse(R"({"xM":5.95,"yM":7.15,"zM":0.25,"gainDb":0,"delayMs":0,"polarity":1})"));
    EXPECT_TRUE(b["configurations"][8].contains("mlpDeviationDb"));
    ASSERT_EQ(b["suggestions"].size(), 4u);
    EXPECT_EQ(b["suggestions"][2]["count"], 3);
    EXPECT_EQ(b["suggestions"][2]["subwoofers"].size(), 3u);
    // Suggestions carry no MLP deviation, unlike the standard configurations.
    EXPECT_FALSE(b["suggestions"][2].contains("mlpDeviationDb"));
    EXPECT_EQ(b["suggestions"][2]["meanLevelDb"], bass.suggestions[2].figures.meanLevelDb);
    // Without a bass, the key is null.
    EXPECT_TRUE(nlohmann::json::parse(writeReportJson(computeReport(plan), std::nullopt).value())["bass"].is_null());
}

TEST(BassText, TableAndLevelsPerSeat)
{
    Plan plan;
    plan.seating.rows = 1;
    plan.seating.seatsPerRow = 2;
    plan.subwoofers = {{0.25, 0.25, 0.25}, {5.95, 7.15, 0.25, -3, 2, -1}};
    const auto bass = fullBassReport(plan);
    const std::string text = bassText(plan, bass);
    EXPECT_NE(text.find("This plan (2 subwoofers)"), std::string::npos) << text;
    EXPECT_NE(text.find("  at x 5.950 y 7.150 z 0.250 m, gain -3.0 dB, delay 2.0 ms, polarity -\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("  4 quarter points"), std::string::npos);
    EXPECT_NE(text.find("  3 subwoofers"), std::string::npos);
    EXPECT_NE(text.find(kBassLimits), std::string::npos);

    const std::string csv = bassCsv(bass);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; at < csv.size(); at = next + 1) {
        next = csv.find('\n', at);
        lines.push_back(csv.substr(at, next - at));
    }
    ASSERT_EQ(lines.size(), 81u);
    EXPECT_EQ(lines[0], "frequencyHz,R1 S1,R1 S2,MLP");
    EXPECT_EQ(lines[49].substr(0, 3), "80,");
    // Every value reads back as the report's own.
    const auto cells = [](const std::string& line) {
        std::vector<double> out;
        for (std::size_t at = 0, next; at < line.size(); at = next + 1) {
            // The last cell has no comma after it; taking the minimum with the line's size ends it
            // at the line's end.
            next = std::min(line.find(',', at), line.size());
            out.push_back(std::stod(line.substr(at, next - at)));
        }
        return out;
    };
    const auto row = cells(lines[17]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], bass.frequenciesHz[16]);
    EXPECT_EQ(row[2], bass.seats[1].levelsDb[16]);
    EXPECT_EQ(row[3], bass.mlpLevelsDb[16]);
}

}  // namespace
}  // namespace cinequill::planner
