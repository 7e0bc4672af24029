// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass_model.h"

#include "planner/report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace cinequill::planner {

namespace {

constexpr double kPi = 3.14159265358979323846;

// cos(n pi v / size) for n = 0..max.
std::vector<double> cosines(int max, double v, double size)
{
    // out[n] is mode n's shape along one axis at v. Example: v = size / 2 with n = 0, 1, 2 gives
    // 1, 0, -1, so odd modes vanish at the middle.
    std::vector<double> out(static_cast<std::size_t>(max) + 1);
    for (int n = 0; n <= max; ++n)
        out[static_cast<std::size_t>(n)] = std::cos(n * kPi * v / size);
    return out;
}

// The index of each value among the distinct ones, in order of first appearance.
template <typename Key>
std::vector<std::size_t> groupBy(const std::vector<Key>& keys, std::vector<Key>& distinct)
{
    // Keys compare exactly through std::map's ordering, so planes that differ only by rounding
    // stay separate. Example: keys a, b, a with an empty distinct give distinct a, b and groups 0,
    // 1, 0. Indices start at distinct's size, so callers pass it empty.
    std::map<Key, std::size_t> seen;
    std::vector<std::size_t> group;
    group.reserve(keys.size());
    for (const Key& key : keys) {
        const auto [it, added] = seen.emplace(key, distinct.size());
        if (added)
            distinct.push_back(key);
        group.push_back(it->second);
    }
    return group;
}

}  // namespace

double bassFrequencyHz(int k)
{
    // 24 steps per octave from 20 Hz: k = 24 gives 40 Hz and k = 48 gives 80 Hz.
    return 20 * std::pow(2.0, k / 24.0);
}

std::vector<double> bassFrequencies(int count)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(count));
    // The grid ascends, so the first kBassBandCount entries of any longer grid are the same
    // frequencies.
    for (int k = 0; k < count; ++k)
        out.push_back(bassFrequencyHz(k));
    return out;
}

double modeFrequencyHz(const PlanRoom& room, const BassMode& mode)
{
    // Rigid-box mode frequency c/2 · sqrt((nL/L)² + (nW/W)² + (nH/H)²), with nL along the length,
    // nW the width and nH the height. Example: (1, 0, 0) gives c / 2L, half a wavelength over the
    // length.
    const double a = mode.nL / room.lengthM, b = mode.nW / room.widthM, c = mode.nH / room.heightM;
    return kSpeedOfSound / 2 * std::sqrt(a * a + b * b + c * c);
}

namespace {

// Calls each(mode) for every mode up to the limit, in summation order. Each index raises the
// frequency, so each loop ends at its first mode above the limit.
// False when stop was requested before every mode was given.
template <typename Each>
bool forEachMode(const PlanRoom& room, Each&& each, std::stop_token stop = {})
{
    // Stop is checked once per nL, between whole (nW, nH) blocks. Each loop's condition holds the
    // later indices at 0, so the loop ends at the first index whose lowest mode lies above
    // kBassMaxModeHz.
    for (int nL = 0; modeFrequencyHz(room, {nL, 0, 0}) <= kBassMaxModeHz; ++nL) {
        if (stop.stop_requested())
            return false;
        for (int nW = 0; modeFrequencyHz(room, {nL, nW, 0}) <= kBassMaxModeHz; ++nW) {
            for (int nH = 0; modeFrequencyHz(room, {nL, nW, nH}) <= kBassMaxModeHz; ++nH)
                each(BassMode{nL, nW, nH});
        }
    }
    return true;
}

// How often the long sums look at their stop token: often enough to end within a millisecond.
constexpr std::size_t kModesBetweenStopChecks = 1024;

}  // namespace

std::size_t bassModeCount(const PlanRoom& room)
{
    std::size_t count = 0;
    // Counts with a default stop token, which is never requested, so every mode is walked.
    forEachMode(room, [&count](const BassMode&) { ++count; });
    return count;
}

std::vector<BassMode> bassModes(const PlanRoom& room, std::stop_token stop)
{
    std::vector<BassMode> modes;
    // A stopped walk throws away the modes it had already listed.
    if (!forEachMode(room, [&modes](const BassMode& m) { modes.push_back(m); }, stop))
        return {};
    return modes;
}

BassModel::BassModel(const PlanRoom& room, std::vector<Point3> points, std::vector<BassMode> modes,
                     std::vector<double> frequenciesHz)
    : m_room(room), m_points(std::move(points)), m_modes(std::move(modes)), m_frequencies(std::move(frequenciesHz))
{
    // The highest index on each axis sets how long the cosine tables are, so every mode's index
    // stays in range.
    for (const BassMode& m : m_modes) {
        m_maxL = std::max(m_maxL, m.nL);
        m_maxW = std::max(m_maxW, m.nW);
        m_maxH = std::max(m_maxH, m.nH);
    }
    // m_scale is 4 π c² over the room's volume; it multiplies every pressure.
    m_scale = 4 * kPi * kSpeedOfSound * kSpeedOfSound / (room.lengthM * room.widthM * room.heightM);
    // 6.91 is ln 1000. A 60 dB fall is a factor of 1000 in amplitude, so delta is the decay rate
    // that gives that fall in rt60S seconds.
    const double delta = 6.91 / room.rt60S;
    for (const double f : m_frequencies) {
        const double w = 2 * kPi * f;
        // ω² and 2δω are stored per frequency and reused by denominators for every mode.
        m_square.push_back(w * w);
        m_damping.push_back(2 * delta * w);
    }
    for (const Point3& p : m_points)
        m_pointAxes.push_back(axesAt(p));
}

BassModel::Axes BassModel::axesAt(const Point3& p) const
{
    // l follows y over the length, w follows x over the width and h follows z over the height,
    // matching modeFrequencyHz's indices.
    return {cosines(m_maxL, p.y, m_room.lengthM), cosines(m_maxW, p.x, m_room.widthM),
            cosines(m_maxH, p.z, m_room.heightM)};
}

void BassModel::denominators(std::size_t n, double* re, double* im) const
{
    // 1 / (K (a + jb)) = (a - jb) / K (a^2 + b^2); K is one half for each non-zero index.
    const BassMode& m = m_modes[n];
    const double wn = 2 * kPi * modeFrequencyHz(m_room, m);
    const double modeSquare = wn * wn;
    // inverseK is 2 raised to the number of non-zero indices: 1 for (0, 0, 0), 2 for (1, 0, 0) and
    // 8 for (1, 1, 1).
    const double inverseK = static_cast<double>(1 << ((m.nL != 0) + (m.nW != 0) + (m.nH != 0)));
    const std::size_t frequencies = m_frequencies.size();
    for (std::size_t k = 0; k < frequencies; ++k) {
        const double a = modeSquare - m_square[k];
        const double b = m_damping[k];
        // At resonance a is 0 and the term is -inverseK / b, purely imaginary, so the damping
        // alone bounds it.
        const double q = inverseK / (a * a + b * b);
        re[k] = a * q;
        im[k] = -b * q;
    }
}

std::vector<std::complex<double>> BassModel::pressure(std::span<const PlanSubwoofer> subwoofers,
                                                     std::stop_token stop) const
{
    // The result is laid out as [k * points + p].
    const std::size_t frequencies = m_frequencies.size();
    const std::size_t count = m_points.size();

    // Each subwoofer's gain, polarity and delay at each frequency, with the room's scale.
    std::vector<Axes> axes;
    std::vector<double> driveRe(subwoofers.size() * frequencies), driveIm(subwoofers.size() * frequencies);
    for (std::size_t s = 0; s < subwoofers.size(); ++s) {
        const PlanSubwoofer& sub = subwoofers[s];
        axes.push_back(axesAt({sub.xM, sub.yM, sub.zM}));
        // Gain in dB becomes an amplitude: -6 dB gives about 0.5. Polarity's sign flips the
        // source, and the delay gives drive g·e^(-jωτ); at 50 Hz and 1 ms the phase is π / 10.
        const double g = std::pow(10.0, sub.gainDb / 20) * sub.polarity * m_scale;
        const double tau = sub.delayMs / 1000;
        for (std::size_t k = 0; k < frequencies; ++k) {
            const double phase = 2 * kPi * m_frequencies[k] * tau;
            driveRe[s * frequencies + k] = g * std::cos(phase);
            driveIm[s * frequencies + k] = -g * std::sin(phase);
        }
    }

    // For each mode: what the subwoofers put into it (the same at every point), over its
    // denominator, then added to every point in proportion to the mode's shape there. Each
    // point's sum runs in mode order.
    std::vector<double> sumRe(count * frequencies, 0.0), sumIm(count * frequencies, 0.0);
    std::vector<double> dRe(frequencies), dIm(frequencies), inRe(frequencies), inIm(frequencies),
        termRe(frequencies), termIm(frequencies);
    for (std::size_t n = 0; n < m_modes.size(); ++n) {
        // The token is checked at n = 0 and every 1024 modes after; a stop discards the partial
        // sums.
        if (n % kModesBetweenStopChecks == 0 && stop.stop_requested())
            return {};
        const BassMode& m = m_modes[n];
        std::fill(inRe.begin(), inRe.end(), 0.0);
        std::fill(inIm.begin(), inIm.end(), 0.0);
        for (std::size_t s = 0; s < subwoofers.size(); ++s) {
            // The subwoofers' inputs are added before the denominator, because every point
            // receives a mode's total drive times the mode's shape at that point.
            const double shape = axes[s].w[m.nW] * axes[s].l[m.nL] * axes[s].h[m.nH];
            const double* re = &driveRe[s * frequencies];
            const double* im = &driveIm[s * frequencies];
            for (std::size_t k = 0; k < frequencies; ++k) {
                inRe[k] += shape * re[k];
                inIm[k] += shape * im[k];
            }
        }
        denominators(n, dRe.data(), dIm.data());
        for (std::size_t k = 0; k < frequencies; ++k) {
            // Complex product of the mode's denominator and its summed input.
            termRe[k] = dRe[k] * inRe[k] - dIm[k] * inIm[k];
            termIm[k] = dRe[k] * inIm[k] + dIm[k] * inRe[k];
        }
        for (std::size_t p = 0; p < count; ++p) {
            const Axes& at = m_pointAxes[p];
            const double shape = at.w[m.nW] * at.l[m.nL] * at.h[m.nH];
            double* re = &sumRe[p * frequencies];
            double* im = &sumIm[p * frequencies];
            for (std::size_t k = 0; k < frequencies; ++k) {
                re[k] += shape * termRe[k];
                im[k] += shape * termIm[k];
            }
        }
    }

    std::vector<std::complex<double>> out(frequencies * count);
    // The sums are kept per point so the inner loops run over contiguous memory. Here they are
    // turned into the [k * count + p] layout that callers index.
    for (std::size_t p = 0; p < count; ++p) {
        for (std::size_t k = 0; k < frequencies; ++k)
            out[k * count + p] = {sumRe[p * frequencies + k], sumIm[p * frequencies + k]};
    }
    return out;
}

std::vector<std::complex<double>> BassModel::unitPressures(std::span<const Point3> sources, std::stop_token stop) const
{
    const std::size_t frequencies = m_frequencies.size();
    const std::size_t count = m_points.size();
    // Unit responses are laid out as [(s * frequencies + k) * count + p]. A mode's shape splits
    // into an x part and a (y, z) part, so the sum over modes runs once per pair of source and
    // point (y, z) planes and per nW. Example: the 32 suggestion places at one height lie on at
    // most 9 planes.
    const std::size_t widths = static_cast<std::size_t>(m_maxW) + 1;

    using YZ = std::pair<double, double>;
    std::vector<YZ> sourceKeys, pointKeys, sourcePlanes, pointPlanes;
    for (const Point3& s : sources)
        sourceKeys.emplace_back(s.y, s.z);
    for (const Point3& p : m_points)
        pointKeys.emplace_back(p.y, p.z);
    const auto sourcePlane = groupBy(sourceKeys, sourcePlanes);
    const auto pointPlane = groupBy(pointKeys, pointPlanes);
    const auto lengthHeight = [this](const YZ& yz) {
        return std::pair{cosines(m_maxL, yz.first, m_room.lengthM), cosines(m_maxH, yz.second, m_room.heightM)};
    };
    std::vector<std::pair<std::vector<double>, std::vector<double>>> sourceLH, pointLH;
    for (const YZ& yz : sourcePlanes)
        sourceLH.push_back(lengthHeight(yz));
    for (const YZ& yz : pointPlanes)
        pointLH.push_back(lengthHeight(yz));

    // Per pair of (y, z) planes and per nW: the sum over the other two indices, in mode order.
    const std::size_t pairs = sourcePlanes.size() * pointPlanes.size();
    std::vector<double> partRe(pairs * widths * frequencies, 0.0), partIm(pairs * widths * frequencies, 0.0);
    std::vector<double> dRe(frequencies), dIm(frequencies);
    for (std::size_t n = 0; n < m_modes.size(); ++n) {
        if (n % kModesBetweenStopChecks == 0 && stop.stop_requested())
            return {};
        const BassMode& m = m_modes[n];
        denominators(n, dRe.data(), dIm.data());
        for (std::size_t q = 0; q < sourcePlanes.size(); ++q) {
            const double source = sourceLH[q].first[m.nL] * sourceLH[q].second[m.nH];
            for (std::size_t g = 0; g < pointPlanes.size(); ++g) {
                const double c = source * (pointLH[g].first[m.nL] * pointLH[g].second[m.nH]);
                // partRe holds one row per source plane, point plane and nW, laid out as [((q *
                // pointPlanes + g) * widths + nW) * frequencies + k].
                const std::size_t row = ((q * pointPlanes.size() + g) * widths + m.nW) * frequencies;
                double* re = &partRe[row];
                double* im = &partIm[row];
                for (std::size_t k = 0; k < frequencies; ++k) {
                    re[k] += c * dRe[k];
                    im[k] += c * dIm[k];
                }
            }
        }
    }

    std::vector<std::complex<double>> out(sources.size() * frequencies * count);
    std::vector<double> accRe(frequencies), accIm(frequencies);
    for (std::size_t s = 0; s < sources.size(); ++s) {
        // The x cosines are worked out per source, because x is what differs between sources
        // sharing a plane.
        const auto sourceW = cosines(m_maxW, sources[s].x, m_room.widthM);
        for (std::size_t p = 0; p < count; ++p) {
            const auto& pointW = m_pointAxes[p].w;
            std::fill(accRe.begin(), accRe.end(), 0.0);
            std::fill(accIm.begin(), accIm.end(), 0.0);
            // This pair's rows hold every mode's (y, z) and denominator sum, so only the widths
            // terms are left to add.
            const std::size_t pair = sourcePlane[s] * pointPlanes.size() + pointPlane[p];
            for (std::size_t w = 0; w < widths; ++w) {
                const double c = sourceW[w] * pointW[w];
                const double* re = &partRe[(pair * widths + w) * frequencies];
                const double* im = &partIm[(pair * widths + w) * frequencies];
                for (std::size_t k = 0; k < frequencies; ++k) {
                    accRe[k] += c * re[k];
                    accIm[k] += c * im[k];
                }
            }
            for (std::size_t k = 0; k < frequencies; ++k)
                out[(s * frequencies + k) * count + p] = {m_scale * accRe[k], m_scale * accIm[k]};
        }
    }
    return out;
}

}  // namespace cinequill::planner
