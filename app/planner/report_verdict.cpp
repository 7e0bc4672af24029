// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report_verdict.h"

#include "planner/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace cinequill::planner {

namespace {

// Converts the screen's area from square metres to square feet, because foot-lamberts times square
// feet divided by the gain gives lumens.
constexpr double kSquareMetresPerSquareFoot = 0.09290304;

std::string_view mark(bool ok)
{
    return ok ? "✓" : "✗";
}

// Reads a printed figure back as a number so that two printed figures can be compared as they will
// be read; if nothing parses, the result stays 0.
double parsed(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The separator goes only between parts, so an empty list gives an empty string and a single part
// comes back alone.
std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// Gives "seat 3" for one seat and "seats 1, 2, 4" for several, in the order given.
std::string seatList(const std::vector<int>& seats)
{
    std::vector<std::string> numbers;
    for (int seat : seats)
        numbers.push_back(std::to_string(seat));
    return (seats.size() == 1 ? "seat " : "seats ") + joined(numbers, ", ");
}

// One check of the room or a row: its name, and when it fails, what is wrong and what fixes it.
struct Check {
    std::string name;
    bool ok = true;
    std::string failure;              // "lens shift -77.3 % (...)"
    std::string fix;                  // "a lens 0.442 to 2.459 m high brings it in range"; empty when unknown
    std::vector<std::string> detail;  // more lines under the failure
};

// The header's mark is ✓ only when no check fails, and failing names come before passing ones.
// Each failure then gets its own line, with ": fix" appended when a fix is known, and its detail
// lines indented deeper.
void block(std::string& out, const std::string& title, const std::vector<Check>& checks)
{
    std::vector<std::string> passes, fails;
    for (const auto& c : checks)
        (c.ok ? passes : fails).push_back(c.name);
    std::string head = "  " + std::string(mark(fails.empty())) + " " + title;
    if (!fails.empty())
        head += " — fails: " + joined(fails, ", ");
    if (!passes.empty())
        head += (fails.empty() ? " — passes: " : " · passes: ") + joined(passes, ", ");
    out += head + "\n";
    for (const auto& c : checks) {
        if (c.ok)
            continue;
        out += "      ✗ " + c.failure;
        if (!c.fix.empty())
            out += ": " + c.fix;
        out += "\n";
        for (const auto& more : c.detail)
            out += "          " + more + "\n";
    }
}

// What is wrong with the speakers heard from a seat, in groups: "FL C out of their range,
// C behind the opaque screen, TRL blocked by row 1, seat 2's head".
std::string seatSpeakerTroubles(const SeatReport& seat)
{
    // Roles out of range and roles behind the screen are each gathered into one group. Each
    // blocked role is listed separately because each has its own blocking head. The order is
    // range, then screen, then blocked, which differs from speakerTrouble's order.
    std::vector<std::string> outOfRange, hidden, parts;
    for (const auto& s : seat.speakers) {
        if (!s.inRange)
            outOfRange.emplace_back(roleName(s.role));
        if (s.behindScreen)
            hidden.emplace_back(roleName(s.role));
    }
    if (!outOfRange.empty())
        parts.push_back(joined(outOfRange, " ") +
                        (outOfRange.size() == 1 ? " out of its range" : " out of their range"));
    if (!hidden.empty())
        parts.push_back(joined(hidden, " ") + " behind the opaque screen");
    for (const auto& s : seat.speakers) {
        if (s.blockedBy)
            parts.push_back(std::string(roleName(s.role)) + " blocked by row " + std::to_string(s.blockedBy->row) +
                            ", seat " + std::to_string(s.blockedBy->seat) + "'s head");
    }
    return joined(parts, ", ");
}

// The nearest of the spans to y, printed inward to the millimetre (every printed distance lies
// in the span); empty when none is wide enough to print.
std::string distancesNear(const std::vector<Span>& spans, double y)
{
    // The gap is 0 when y lies inside a span. Because the comparison is strict, a tie keeps the
    // earlier span. For spans [2.1, 2.8] and [3.5, 4.0] and y = 3.0, the gaps are 0.2 and 0.5, so
    // the first span wins.
    const Span* best = nullptr;
    double bestGap = 0;
    for (const Span& s : spans) {
        const double gap = y < s.low ? s.low - y : y > s.high ? y - s.high : 0;
        if (!best || gap < bestGap) {
            best = &s;
            bestGap = gap;
        }
    }
    if (!best)
        return {};
    // Rounding the high end down and the low end up keeps both printed ends inside the span. A
    // span from 2.1004 to 2.1009 becomes 2.101 to 2.100, so low > high and nothing is printed.
    const double high = roundedDown(best->high, 3);
    if (best->low == 0)
        return "up to " + fixed(high, 3) + " m";
    const double low = roundedUp(best->low, 3);
    if (low > high)
        return {};
    return fixed(low, 3) + " to " + fixed(high, 3) + " m";
}

std::vector<Check> roomChecks(const Plan& plan, const PlanReport& report)
{
    const auto& p = report.projector;
    const ScreenReport& screen = report.screen;
    const double length = plan.room.lengthM, body = plan.projector.bodyDepthM;
    std::vector<Check> checks;

    // The lambda given to fixedKeeping is the fit test itself: throw plus body must be within the
    // room length.
    Check fit{"projector fit", p.fitsInRoom, {}, {}, {}};
    if (!fit.ok) {
        fit.failure = "the projector (throw " +
                      fixedKeeping(p.throwDistanceM, 3, [&](double t) { return t + body <= length; }) +
                      " m + body " + fixed(body, 3) + " m) does not fit the room's " + fixed(length, 3) + " m";
        // The throw ratio that fits is the free length divided by the screen width, rounded down
        // so the printed ratio still fits. With length 5.0, body 0.4 and width 2.5 it is 4.6 / 2.5
        // = 1.84. A body as deep as the room gives a ratio of 0 or less, and then no fix is
        // printed.
        const double ratio = roundedDown((length - body) / screen.widthM, 2);
        if (ratio > 0)
            fit.fix = "a throw ratio of at most " + fixed(ratio, 2) + " fits";
    }
    checks.push_back(fit);

    const double shiftMax = plan.projector.lensShiftMaxPct;
    Check shift{"lens shift", p.lensShiftOk, {}, {}, {}};
    if (!shift.ok) {
        shift.failure = "lens shift " +
                        signedFixedKeeping(p.lensShiftPct, 1, [&](double v) { return std::abs(v) <= shiftMax; }) +
                        " % (the lens allows ±" + fixed(shiftMax, 0) + " %)";
        if (const auto heights = lensHeightsInRange(plan)) {
            // The lower bound is kept at least 1 mm above the floor, and both ends are rounded
            // inward. A range narrower than a millimetre step, or no range at all, gives no fix.
            const double low = roundedUp(std::max(heights->low, 0.001), 3), high = roundedDown(heights->high, 3);
            if (low <= high)
                shift.fix = "a lens " + fixed(low, 3) + " to " + fixed(high, 3) + " m high brings it in range";
        }
    }
    checks.push_back(shift);

    const double minFL = plan.standards.minBrightnessFL;
    Check bright{"brightness", p.brightnessOk, {}, {}, {}};
    if (!bright.ok) {
        bright.failure = "brightness " + fixedKeeping(p.brightnessFL, 1, [&](double v) { return v >= minFL; }) +
                         " fL (at least " + fixed(minFL, 1) + " fL)";
        // For a 2.0 × 1.125 m screen, 16 fL and gain 1, the area is 2.25 / 0.09290304 ≈ 24.22 ft²,
        // which gives 387.5 lumens, rounded up to 388. A gain of 0 makes the result non-finite,
        // and then no fix is printed.
        const double lumens =
            roundedUp(minFL * (screen.widthM * screen.heightM / kSquareMetresPerSquareFoot) / plan.screen.gain, 0);
        if (std::isfinite(lumens))
            bright.fix = "a projector of at least " + fixed(lumens, 0) + " lumens reaches it";
    }
    checks.push_back(bright);
    return checks;
}

// The lowest riser for which this row's reclined sightline clears the reclined head in front.
double reclinedRiserNeeded(const Plan& plan, int row)
{
    // The sightline runs from the screen's bottom edge (at distance 0) over the front reclined
    // head and on to this row's reclined eye. By similar triangles it reaches bottom + (frontHead
    // − bottom)·eyeY/frontY there. Take bottom 0.6, front head 1.2, eyeY 4 and frontY 3: that
    // gives 1.4, and minus a reclined eye height of 0.9 the riser is 0.5 m. A negative result is
    // clamped to 0.
    const auto& s = plan.seating;
    const double bottom = plan.screen.bottomM;
    const double eyeY = rowEyeDistance(plan, row) + s.reclineShiftM;
    const double frontY = rowEyeDistance(plan, row - 1) + s.reclineShiftM;
    const double frontHead = rowRiser(plan, row - 1) + s.eyeReclinedM + s.headAboveEyeM;
    return std::max(0.0, bottom + (frontHead - bottom) * eyeY / frontY - s.eyeReclinedM);
}

std::vector<Check> rowChecks(const Plan& plan, const PlanReport& report, const RowReport& row,
                             const std::vector<const SeatReport*>& seats)
{
    std::vector<Check> checks;
    // The row's distance is taken from its first seat, so the caller must pass at least one seat.
    const double rowY = seats.front()->yM;
    const std::string rowName = "row " + std::to_string(row.row);

    // The riser and reclined checks exist only for rows that the report gives a needed riser.
    if (row.riserNeededM) {
        const bool ok = riserClears(report, row.row);
        Check riser{"riser", ok, {}, {}, {}};
        if (!ok) {
            // With clears false, the two figures are printed so that the riser reads lower than
            // the need.
            const auto [has, needs] = riserFigures(row.riserM, *row.riserNeededM, false);
            riser.failure = "riser " + has + " m, needs " + needs + " m to see over row " +
                            std::to_string(row.row - 1) + " (upright)";
            riser.fix = "raise " + rowName + " to " + needs + " m";
        }
        checks.push_back(riser);

        // A missing reclined clearance is read as 0 and judged like any other value.
        const double reclined = seats.front()->sightlineClearanceM.reclined.value_or(0);
        Check lying{"reclined sightline", clears(reclined), {}, {}, {}};
        if (!lying.ok) {
            lying.failure = "sightline over row " + std::to_string(row.row - 1) + ", reclined, " +
                            signedFixedKeeping(reclined, 3, clears) + " m";
            const double needed = roundedUp(reclinedRiserNeeded(plan, row.row), 3);
            lying.fix = "a riser of " + fixed(needed, 3) + " m clears it";
        }
        checks.push_back(lying);
    }

    // The member pointer picks which seat flag to test. The lowest and highest angles are taken
    // over the failing seats only. For example, seats 1 and 4 failing at 34.2° and 35.8° print
    // "34.2° to 35.8° at seats 1, 4". The fix gives the eye distances nearest this row's distance.
    const auto angleCheck = [&](const char* name, bool SeatReport::*ok, bool (*judge)(double), const char* band,
                                const std::vector<Span>& spans) {
        Check check{name, true, {}, {}, {}};
        std::vector<int> failing;
        double low = 0, high = 0;
        for (const SeatReport* seat : seats) {
            if (seat->*ok)
                continue;
            // The first failing seat sets both bounds, so the starting zeros never count as an
            // angle.
            if (failing.empty())
                low = high = seat->viewingAngleDeg;
            low = std::min(low, seat->viewingAngleDeg);
            high = std::max(high, seat->viewingAngleDeg);
            failing.push_back(seat->seat);
        }
        if (failing.empty())
            return check;
        check.ok = false;
        std::string angles = fixedKeeping(low, 1, judge) + "°";
        if (high != low)
            angles += " to " + fixedKeeping(high, 1, judge) + "°";
        check.failure = std::string(name) + " " + angles + " at " + seatList(failing) + " (" + band + ")";
        const std::string distances = distancesNear(spans, rowY);
        check.fix = distances.empty() ? "no eye distance in this room gives every seat of the row " + std::string(band)
                                      : "eyes " + distances + " from the screen give every seat of the row " +
                                            std::string(band);
        return check;
    };
    checks.push_back(
        angleCheck("viewing angle (THX)", &SeatReport::thx, thxAngleOk, "36–45°", thxEyeDistances(plan)));
    checks.push_back(angleCheck("viewing angle (SMPTE)", &SeatReport::smpte, smpteAngleOk, "at least 30°",
                                eyeDistancesFilling(plan, 30, std::nullopt)));

    const double maxTop = plan.standards.maxTopElevationDeg;
    const SeatReport& first = *seats.front();
    // The screen-top elevation is judged and printed from the row's first seat alone.
    Check top{"screen top", first.topElevationOk, {}, {}, {}};
    if (!top.ok) {
        top.failure = "screen top " + fixedKeeping(first.topElevationDeg, 1, [&](double v) { return v <= maxTop; }) +
                      "° up (at most " + fixed(maxTop, 0) + "°)";
        if (maxTop > 0 && maxTop < 90) {
            // The distance at which the top edge sits exactly maxTop above the eye is (top − eye
            // height) / tan(maxTop). For top 2.0, eye 1.1 and 35° this is 0.9 / 0.7002 ≈ 1.2853,
            // rounded up to 1.286. The 0–90° guard keeps the tangent finite and positive.
            const double y = roundedUp((report.screen.topM - first.eyeZM) / std::tan(radians(maxTop)), 3);
            if (y < plan.room.lengthM)
                top.fix =
                    "eyes at least " + fixed(y, 3) + " m from the screen bring it within " + fixed(maxTop, 0) + "°";
        }
    }
    checks.push_back(top);

    // The lens height that lifts the beam's lower edge over every head of the row it hits.
    Check beam{"projector beam", true, {}, {}, {}};
    std::vector<int> hit;
    // Both values start at 0, so worst ends as the most negative failing clearance, and lensNeeded
    // only grows from failures.
    double worst = 0, lensNeeded = 0;
    const double throwM = report.projector.throwDistanceM;
    for (const SeatReport* seat : seats) {
        const auto& b = seat->beamClearanceM;
        bool seatHit = false;
        // Each posture is tested at its own distance. The reclined head sits reclineShiftM further
        // back, and a posture without a clearance is skipped.
        for (const auto& [clearance, y] : {std::pair{b.upright, seat->yM},
                                           std::pair{b.reclined, seat->yM + plan.seating.reclineShiftM},
                                           std::pair{b.standing, seat->yM}}) {
            if (!clearance || clears(*clearance))
                continue;
            seatHit = true;
            worst = std::min(worst, *clearance);
            // A shortfall at the head is scaled by throw/y into a rise at the lens. A clearance of
            // −0.05 with throw 4 and y 3 needs +0.067 m, so a 2.0 m lens needs about 2.067 m.
            lensNeeded = std::max(lensNeeded, plan.projector.lensHeightM - *clearance * throwM / y);
        }
        if (seatHit)
            hit.push_back(seat->seat);
    }
    if (!hit.empty()) {
        beam.ok = false;
        beam.failure = "the projector beam hits a head at " + seatList(hit) + " (" +
                       signedFixedKeeping(worst, 3, clears) + " m)";
        const double lens = roundedUp(lensNeeded, 3);
        // A lens higher than the room is not offered as a fix.
        if (lens <= plan.room.heightM)
            beam.fix = "a lens at least " + fixed(lens, 3) + " m high clears every head of the row";
    }
    checks.push_back(beam);

    // The first troubled seat becomes the failure line, and each later one becomes a detail line
    // under it.
    Check speakers{"speakers", true, {}, {}, {}};
    for (const SeatReport* seat : seats) {
        const std::string troubles = seatSpeakerTroubles(*seat);
        if (troubles.empty())
            continue;
        const std::string text = "seat " + std::to_string(seat->seat) + ": " + troubles;
        if (speakers.ok) {
            speakers.ok = false;
            speakers.failure = "speakers at " + text;
        } else {
            speakers.detail.push_back("at " + text);
        }
    }
    checks.push_back(speakers);
    return checks;
}

}  // namespace

// A seat with no upright clearance never makes the row fail.
bool riserClears(const PlanReport& report, int row)
{
    for (const auto& seat : report.seats) {
        if (seat.row == row && seat.sightlineClearanceM.upright && !clears(*seat.sightlineClearanceM.upright))
            return false;
    }
    return true;
}

// Tries 3 to 9 decimals and returns the first precision at which the printed figures, read back,
// compare as clears says. With riser 0.3854, need 0.3856 and clears false, 3 decimals give "0.385"
// and "0.386", which already read as short.
std::pair<std::string, std::string> riserFigures(double riserM, double neededM, bool clears)
{
    for (int d = 3; d <= 9; ++d) {
        std::pair<std::string, std::string> out{fixed(riserM, d), fixed(roundedUp(neededM, d), d)};
        if ((parsed(out.first) >= parsed(out.second)) == clears)
            return out;
    }
    // The two differ by less than the finest digit: the riser is as good as the need.
    const std::string riser = fixed(riserM, 3);
    // When no precision separates them, a row that does not clear prints a need 1 mm above the
    // riser, so the two never read as equal.
    return {riser, clears ? riser : fixed(parsed(riser) + 0.001, 3)};
}

// The order here is screen, then blocker, then range, with no role name.
std::string speakerTrouble(const SeatSpeakerReport& speaker)
{
    std::vector<std::string> parts;
    if (speaker.behindScreen)
        parts.push_back("behind the opaque screen");
    if (speaker.blockedBy)
        parts.push_back("blocked by row " + std::to_string(speaker.blockedBy->row) + ", seat " +
                        std::to_string(speaker.blockedBy->seat) + "'s head");
    if (!speaker.inRange)
        parts.push_back("out of its range");
    return joined(parts, ", ");
}

// The room block comes first, then one block per report row in order. Rows with no matching seat
// are skipped, which keeps rowChecks' first-seat access valid. The seat pointers point into
// report, which outlives each call.
std::string reportVerdict(const Plan& plan, const PlanReport& report)
{
    std::string out = "Verdict\n";
    block(out, "Room", roomChecks(plan, report));
    for (const auto& row : report.rows) {
        std::vector<const SeatReport*> seats;
        for (const auto& seat : report.seats) {
            if (seat.row == row.row)
                seats.push_back(&seat);
        }
        if (!seats.empty())
            block(out, "Row " + std::to_string(row.row), rowChecks(plan, report, row, seats));
    }
    return out;
}

}  // namespace cinequill::planner
