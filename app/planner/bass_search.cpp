// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass_search.h"

#include "planner/bass.h"
#include "planner/bass_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

namespace cinequill::planner {

namespace {

constexpr std::size_t kMaxSet = 4;

// 10 log10(power) within 1e-4 dB for a float power from 1.2e-37 up, without the library's
// logarithm and in integer and arithmetic steps only, so that a loop over seats runs several at
// a time (a comparison would keep the compiler from that): power = 2^e m with m in
// [sqrt(1/2), sqrt(2)), and ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.1716, whose series
// to s^7 is off by less than 1e-7; float rounding makes up the rest.
inline float quickDb(float power)
{
    using Bits = std::uint32_t;
    constexpr Bits kMantissa = 0x007F'FFFFu;
    constexpr Bits kUnit = Bits{1} << 23;
    constexpr Bits kRoot2 = std::bit_cast<Bits>(1.41421356f) & kMantissa;
    const Bits bits = std::bit_cast<Bits>(power);
    const Bits mantissa = bits & kMantissa;
    const Bits high = (mantissa + (kUnit - kRoot2)) >> 23;  // 1 when the mantissa is sqrt(2) or more
    const float m = std::bit_cast<float>(mantissa | ((127 - high) << 23));
    const auto exponent = static_cast<float>(static_cast<std::int32_t>((bits >> 23) + high) - 127);
    const float s = (m - 1) / (m + 1), s2 = s * s;
    const float lnM = 2 * s * (1 + s2 * (1.0f / 3 + s2 * (1.0f / 5 + s2 * (1.0f / 7))));
    return 4.342944819f * (exponent * 0.693147181f + lnM);
}

// quickDb of each power, a power below floor (a float's bits) counting as floor.
__attribute__((target_clones("avx2", "default"))) void quickLevels(const double* power, float* level,
                                                                   std::size_t count, std::uint32_t floor)
{
    for (std::size_t i = 0; i < count; ++i) {
        auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(power[i]));
        // Positive floats order as their bits: max(bits, floor), the borrow's top bit as the test.
        bits += (floor - bits) & (0u - ((bits - floor) >> 31));
        level[i] = quickDb(std::bit_cast<float>(bits));
    }
}

// What quickDb may be off by, with room to spare; a spread over levels each this far off is off
// by no more than this either.
constexpr double kQuickDbError = 2e-4;

// The search over every set of `count` places, lexicographically. A set's spatial spread is a
// mean over the band of non-negative terms; once the sum so far exceeds the best spread (with
// the tie margin), the set can neither win nor tie and its other frequencies are skipped. The
// frequencies where placements differ most go first, so that sets end as early as they can. Sets
// are screened with quickDb's levels, allowing for its error; one that passes the screen is
// worked out again with the library's logarithm before it counts.
class Search {
public:
    Search(const std::vector<std::complex<double>>& responses, std::size_t places, std::size_t points)
        : m_responses(responses), m_places(places), m_points(points), m_seats(points - 1), m_levels(m_seats)
    {
        // The seats' parts apart, [(place * band + k) * seats + seat], for the screen's loops,
        // scaled so that the loudest single place has power 1: a sum of four then fits a
        // float, and so does silence (1e-30) on that scale unless the room is absurdly loud,
        // when every set is worked out in full instead. The scale moves every seat's level
        // alike and leaves spreads as they are.
        double loudest = 0;
        for (std::size_t place = 0; place < places; ++place) {
            for (std::size_t k = 0; k < kBassBandCount; ++k) {
                for (std::size_t p = 0; p < m_seats; ++p)
                    loudest = std::max(loudest, std::norm(responses[(place * kBassBandCount + k) * points + p]));
            }
        }
        m_order.resize(kBassBandCount);
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        m_screened = loudest > 1e-20 && 1e-30 / loudest > 1e-36;
        if (!m_screened)
            return;
        m_floor = std::bit_cast<std::uint32_t>(static_cast<float>(1e-30 / loudest));
        const double scale = 1 / std::sqrt(loudest);
        for (std::size_t place = 0; place < places; ++place) {
            for (std::size_t k = 0; k < kBassBandCount; ++k) {
                for (std::size_t p = 0; p < m_seats; ++p) {
                    const auto value = responses[(place * kBassBandCount + k) * points + p];
                    m_re.push_back(value.real() * scale);
                    m_im.push_back(value.imag() * scale);
                }
            }
        }
    }

    struct Result {
        std::array<std::size_t, kMaxSet> places{};
        std::size_t count = 0;
        double spread = 0;
        double mean = 0;
    };

    // The spread of the seats' levels at band frequency k for a set of count places, from
    // quickDb's levels.
    template <std::size_t count>
    double quickSpread(const Result& set, std::size_t k)
    {
        const double* re[count];
        const double* im[count];
        for (std::size_t i = 0; i < count; ++i) {
            re[i] = &m_re[(set.places[i] * kBassBandCount + k) * m_seats];
            im[i] = &m_im[(set.places[i] * kBassBandCount + k) * m_seats];
        }
        double* power = m_powers.data();
        for (std::size_t p = 0; p < m_seats; ++p) {
            double sumRe = re[0][p], sumIm = im[0][p];
            for (std::size_t i = 1; i < count; ++i) {
                sumRe += re[i][p];
                sumIm += im[i][p];
            }
            power[p] = sumRe * sumRe + sumIm * sumIm;
        }
        const float* level = m_quickLevels.data();
        quickLevels(power, m_quickLevels.data(), m_seats, m_floor);
        // Four running sums side by side: one alone would make each seat wait for the one
        // before (the rounding of the other order is far inside kQuickDbError).
        const auto total = [&](auto term) {
            double part[4] = {};
            std::size_t p = 0;
            for (; p + 4 <= m_seats; p += 4) {
                for (std::size_t lane = 0; lane < 4; ++lane)
                    part[lane] += term(level[p + lane]);
            }
            for (; p < m_seats; ++p)
                part[0] += term(level[p]);
            return (part[0] + part[1]) + (part[2] + part[3]);
        };
        const double n = static_cast<double>(m_seats);
        const double mean = total([](double x) { return x; }) / n;
        return std::sqrt(total([mean](double x) { return (x - mean) * (x - mean); }) / n);
    }

    // Whether a set of count places may still beat or tie a spread sum of limit.
    template <std::size_t count>
    bool screen(const Result& set, double limit)
    {
        double partial = 0;
        for (std::size_t i = 0; i < m_order.size(); ++i) {
            partial += quickSpread<count>(set, m_order[i]);
            if (partial - static_cast<double>(i + 1) * kQuickDbError > limit)
                return false;
        }
        return true;
    }

    bool screen(const Result& set, double limit)
    {
        if (!m_screened)
            return true;
        switch (set.count) {
        case 1:
            return screen<1>(set, limit);
        case 2:
            return screen<2>(set, limit);
        case 3:
            return screen<3>(set, limit);
        default:
            return screen<4>(set, limit);
        }
    }

    // The spread of the seats' levels at band frequency k for a set, and the sum of the levels.
    double spreadAt(const Result& set, std::size_t k, double& levelSum)
    {
        const std::size_t perSource = kBassBandCount * m_points;
        double sum = 0;
        for (std::size_t p = 0; p < m_seats; ++p) {
            std::complex<double> pressure = 0;
            for (std::size_t i = 0; i < set.count; ++i)
                pressure += m_responses[set.places[i] * perSource + k * m_points + p];
            const double power = std::norm(pressure);
            m_levels[p] = power > 1e-30 ? 10 * std::log10(power) : kBassSilenceDb;
            sum += m_levels[p];
        }
        const double mean = sum / static_cast<double>(m_seats);
        double squares = 0;
        for (std::size_t p = 0; p < m_seats; ++p)
            squares += (m_levels[p] - mean) * (m_levels[p] - mean);
        levelSum = sum;
        return std::sqrt(squares / static_cast<double>(m_seats));
    }

    Result evaluate(const Result& set)
    {
        Result out = set;
        double spreads = 0, levels = 0;
        for (std::size_t k = 0; k < kBassBandCount; ++k) {
            double levelSum = 0;
            const double spread = spreadAt(set, k, levelSum);
            m_spread[k] = spread;
            spreads += spread;
            levels += levelSum;
        }
        out.spread = spreads / kBassBandCount;
        out.mean = levels / (kBassBandCount * static_cast<double>(m_seats));
        return out;
    }

    // Each band frequency's spread in the last evaluate().
    const std::array<double, kBassBandCount>& lastSpreads() const { return m_spread; }

    // Tries the frequencies in this order from now on.
    void setOrder(std::vector<std::size_t> order) { m_order = std::move(order); }

    // Each place's mirror image, when the seats are symmetric too (else empty). A set and its
    // mirror image give the seats the same levels, mirrored, and tie: only the earlier of the two
    // needs trying, and it is the one a tie goes to.
    void setMirror(std::vector<std::size_t> mirror) { m_mirror = std::move(mirror); }

    bool mirrorComesFirst(const Result& set) const
    {
        if (m_mirror.empty())
            return false;
        std::array<std::size_t, kMaxSet> image{};
        for (std::size_t i = 0; i < set.count; ++i)
            image[i] = m_mirror[set.places[i]];
        // Insertion sort: at most four (std::sort trips g++'s bounds warnings on so few).
        for (std::size_t i = 1; i < set.count; ++i) {
            for (std::size_t j = i; j > 0 && image[j - 1] > image[j]; --j)
                std::swap(image[j - 1], image[j]);
        }
        return std::lexicographical_compare(image.begin(), image.begin() + set.count, set.places.begin(),
                                            set.places.begin() + set.count);
    }

    static bool better(const Result& a, const Result& b)
    {
        if (a.spread < b.spread - kBassTieDb)
            return true;
        if (a.spread > b.spread + kBassTieDb)
            return false;
        if (a.mean > b.mean + kBassTieDb)
            return true;
        if (a.mean < b.mean - kBassTieDb)
            return false;
        return std::lexicographical_compare(a.places.begin(), a.places.begin() + a.count, b.places.begin(),
                                            b.places.begin() + b.count);
    }

    // The best set of count places, starting from seed (a good set, so that most others end
    // early); nothing when stopped.
    std::optional<Result> best(std::size_t count, std::optional<Result> seed, const std::stop_token& stop)
    {
        std::optional<Result> top = seed;
        Result set;
        set.count = count;
        for (std::size_t i = 0; i < count; ++i)
            set.places[i] = i;
        for (std::size_t tried = 0;; ++tried) {
            if ((tried & 1023) == 0 && stop.stop_requested())
                return std::nullopt;
            // Past the tie margin, and past the rounding of a sum taken in another order.
            const double limit = top ? (top->spread + kBassTieDb) * kBassBandCount * (1 + 1e-12) + 1e-12
                                     : std::numeric_limits<double>::infinity();
            if (!mirrorComesFirst(set) && screen(set, limit)) {
                const Result result = evaluate(set);
                if (!top || better(result, *top))
                    top = result;
            }
            // The next set in lexicographic order.
            std::size_t i = count;
            while (i > 0 && set.places[i - 1] == m_places - count + i - 1)
                --i;
            if (i == 0)
                break;
            ++set.places[i - 1];
            for (std::size_t j = i; j < count; ++j)
                set.places[j] = set.places[j - 1] + 1;
        }
        return top;
    }

private:
    const std::vector<std::complex<double>>& m_responses;
    std::size_t m_places;
    std::size_t m_points;
    std::size_t m_seats;
    std::vector<double> m_levels;
    std::vector<std::size_t> m_order;
    std::vector<std::size_t> m_mirror;
    bool m_screened = false;
    std::uint32_t m_floor = 0;
    std::vector<double> m_re;
    std::vector<double> m_im;
    std::vector<double> m_powers = std::vector<double>(m_seats);
    std::vector<float> m_quickLevels = std::vector<float>(m_seats);
    std::array<double, kBassBandCount> m_spread{};
};

}  // namespace

std::vector<std::vector<std::size_t>> bestPlaceSets(const std::vector<std::complex<double>>& responses,
                                                    std::size_t places, std::size_t points,
                                                    std::vector<std::size_t> mirror, std::size_t maxCount,
                                                    std::stop_token stop)
{
    Search search(responses, places, points);
    search.setMirror(std::move(mirror));

    std::vector<std::vector<std::size_t>> out;
    std::optional<Search::Result> previous;
    for (std::size_t count = 1; count <= std::min(maxCount, kMaxSet); ++count) {
        // The sets to start from: every single place, then the best set of one fewer with each
        // place added (usually close to the best). Their spreads also say where the sets of
        // this count differ most: those frequencies are tried first.
        std::vector<Search::Result> starts;
        for (std::size_t add = 0; add < places; ++add) {
            Search::Result set = previous.value_or(Search::Result{});
            if (std::find(set.places.begin(), set.places.begin() + set.count, add) != set.places.begin() + set.count)
                continue;
            std::size_t i = set.count++;
            for (; i > 0 && set.places[i - 1] > add; --i)
                set.places[i] = set.places[i - 1];
            set.places[i] = add;
            starts.push_back(set);
        }
        std::optional<Search::Result> seed;
        std::array<double, kBassBandCount> spread{};
        for (const auto& set : starts) {
            const Search::Result result = search.evaluate(set);
            for (std::size_t k = 0; k < kBassBandCount; ++k)
                spread[k] += search.lastSpreads()[k];
            if (!seed || Search::better(result, *seed))
                seed = result;
        }
        std::vector<std::size_t> order(kBassBandCount);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&spread](std::size_t a, std::size_t b) { return spread[a] > spread[b]; });
        search.setOrder(std::move(order));

        const auto best = search.best(count, seed, stop);
        if (!best)
            return {};
        previous = best;
        out.emplace_back(best->places.begin(), best->places.begin() + best->count);
    }
    return out;
}

}  // namespace cinequill::planner
