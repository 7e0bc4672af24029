// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 3: every seat's checks, the projector's and the risers', and the room's modes up to
// 200 Hz plotted by kind with the Schroeder frequency marked.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/text_format.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace cinequill::planner::sheet {

namespace {

std::string mark(bool ok)
{
    return ok ? "✓" : "✗";
}

// An empty value prints "–", which the page's legend explains as nobody in front or not under the
// beam. A present value prints the clears() tick with the formatted clearance.
std::string clearanceCell(const std::optional<double>& value, LengthUnit unit)
{
    return value ? mark(clears(*value)) + " " + formatClearance(*value, unit) : "–";
}

// "R2 S3".
std::string seatName(const SeatReport& seat)
{
    std::string name(1, 'R');
    name += std::to_string(seat.row);
    name += " S";
    name += std::to_string(seat.seat);
    return name;
}

// "✗ 6/11" and the roles out of their range.
std::pair<std::string, std::string> speakersCell(const SeatReport& seat)
{
    // Returns the count cell and the space-separated names of the roles out of range. With 11
    // speakers of which 5 miss, the result is "✗ 6/11" plus five names. With all in range the
    // result is "✓ 11/11" and no names, and with no speakers at all it is "✓ 0/0".
    int ok = 0;
    std::string misses;
    for (const auto& s : seat.speakers) {
        if (s.ok) {
            ++ok;
            continue;
        }
        // Appended piece by piece: g++ 12 at -O3 misreads "literal" + std::string&& as an
        // overlapping copy.
        if (!misses.empty())
            misses += ' ';
        misses += roleName(s.role);
    }
    return {mark(misses.empty()) + " " + std::to_string(ok) + "/" + std::to_string(seat.speakers.size()), misses};
}

// Oblique, and any value outside the three cases, falls to kGood. modePlot casts lane indices 0 to
// 2 to ModeKind and indexes lastTick by the kind, so it needs the kinds to convert to 0, 1 and 2
// in the order of its lanes.
Colour modeColour(ModeKind kind)
{
    switch (kind) {
    case ModeKind::Axial:
        return kBad;
    case ModeKind::Tangential:
        return kSeat;
    case ModeKind::Oblique:
        break;
    }
    return kGood;
}

// Builds every row's text first, because column widths depend on the widest cell, then draws. It
// returns y below the last row, including any wrapped "off:" lines.
double seatTable(cairo_t* cr, const PlanReport& report, LengthUnit unit, double y, PageSize page)
{
    const double size = 7;
    const double offSize = 5.5;
    constexpr int kColumns = 11;
    const char* titles[kColumns] = {"Seat",      "Angle",   "THX",       "SMPTE",    "Top",              "Sight up",
                                    "Sight rec.", "Beam up", "Beam rec.", "Standing", "Speakers in range"};
    struct Row {
        std::string cells[kColumns];
        std::string misses;
    };
    std::vector<Row> rows;
    for (const auto& seat : report.seats) {
        // The misses string is moved into the row; the count becomes the last cell.
        auto [count, misses] = speakersCell(seat);
        rows.push_back({{seatName(seat), fixed(seat.viewingAngleDeg, 1) + "°", mark(seat.thx), mark(seat.smpte),
                         mark(seat.topElevationOk) + " " + fixed(seat.topElevationDeg, 1) + "°",
                         clearanceCell(seat.sightlineClearanceM.upright, unit),
                         clearanceCell(seat.sightlineClearanceM.reclined, unit),
                         clearanceCell(seat.beamClearanceM.upright, unit), clearanceCell(seat.beamClearanceM.reclined, unit),
                         clearanceCell(seat.beamClearanceM.standing, unit), count},
                        std::move(misses)});
    }
    // Each column as wide as its widest cell, so lengths in feet and inches fit as metres do.
    double x[kColumns];
    x[0] = kMargin;
    // Only the first ten columns are measured, since only they have a next column to position.
    // Each column starts 7 pt past the widest cell or title of the one before.
    for (int i = 0; i + 1 < kColumns; ++i) {
        double widest = textWidth(cr, titles[i], size, true);
        for (const auto& row : rows)
            widest = std::max(widest, textWidth(cr, row.cells[i], size));
        x[i + 1] = x[i] + widest + 7;
    }
    const double right = page.width - kMargin;
    setColour(cr, kInk);
    for (int i = 0; i < kColumns; ++i)
        text(cr, x[i], y, titles[i], size, Align::Left, true);
    y += 3;
    line(cr, kMargin, y, right, y, 0.5, kInk);
    y += 10;
    for (const auto& row : rows) {
        setColour(cr, kInk);
        for (int i = 0; i < kColumns; ++i)
            text(cr, x[i], y, row.cells[i], size);
        if (!row.misses.empty()) {
            // The roles out of range after the count, on as many lines as they need.
            const double from = x[kColumns - 1] + textWidth(cr, row.cells[kColumns - 1], size) + 5;
            std::string lineText = "off:";
            double lineY = y;
            std::size_t start = 0;
            // Splits the misses on single spaces and greedily fills lines from `from` up to the
            // page's right edge.
            while (start < row.misses.size()) {
                std::size_t end = row.misses.find(' ', start);
                if (end == std::string::npos)
                    end = row.misses.size();
                const std::string role = row.misses.substr(start, end - start);
                start = end + 1;
                const std::string longer = lineText.empty() ? role : lineText + " " + role;
                if (from + textWidth(cr, longer, offSize) <= right || lineText.empty() || lineText == "off:") {
                    lineText = longer;
                    continue;
                }
                text(cr, from, lineY, lineText, offSize);
                lineText = role;
                lineY += 7;
            }
            text(cr, from, lineY, lineText, offSize);
            // Moving y to the last wrapped line keeps the next seat's row from overprinting the
            // overflow.
            y = lineY;
        }
        y += 10.5;
    }
    return y;
}

// Serves both as the tick's stroke width and as the minimum spacing between ticks in one lane.
constexpr double kTickWidth = 0.8;

// Draws three 26 pt lanes (axial, tangential, oblique) on a linear axis from 0 Hz to kMaxModeHz,
// leaving 52 pt on the left for the lane names.
void modePlot(cairo_t* cr, const PlanReport& report, double left, double top, double right)
{
    const double laneHeight = 26;
    const char* lanes[] = {"axial", "tangential", "oblique"};
    const double plotLeft = left + 52;
    const double width = right - plotLeft;
    const auto fx = [&](double hz) { return plotLeft + hz / kMaxModeHz * width; };
    for (int i = 0; i < 3; ++i) {
        setColour(cr, modeColour(static_cast<ModeKind>(i)));
        text(cr, left, top + i * laneHeight + laneHeight / 2 + 2.5, lanes[i], 7, Align::Left, true);
        line(cr, plotLeft, top + (i + 1) * laneHeight, right, top + (i + 1) * laneHeight, 0.3, kLightGrey);
    }
    // One tick per printable width of each lane: modes closer than a tick's width would print as
    // one anyway, and a large room has more than a thousand of them.
    double lastTick[3] = {-1e9, -1e9, -1e9};
    for (const auto& m : report.roomModes) {
        const int kind = static_cast<int>(m.kind);
        const double x = fx(m.frequencyHz);
        // Ticks are thinned separately for each kind. For example, ticks at x = 100.0, 100.5 and
        // 101.0 keep 100.0 and 101.0, because 0.5 is under 0.8 and 1.0 is not.
        if (x - lastTick[kind] < kTickWidth)
            continue;
        lastTick[kind] = x;
        const double lane = top + kind * laneHeight;
        line(cr, x, lane + 3, x, lane + laneHeight - 3, kTickWidth, modeColour(m.kind));
    }
    const double bottom = top + 3 * laneHeight;
    outline(cr, plotLeft, top, width, 3 * laneHeight, 0.6, kInk);
    // Axis ticks fall every 25 Hz up to 200 Hz, and only every other one, at multiples of 50, is
    // labelled.
    for (int hz = 0; hz <= 200; hz += 25) {
        line(cr, fx(hz), bottom, fx(hz), bottom + 3, 0.5, kInk);
        if (hz % 50 == 0)
            text(cr, fx(hz), bottom + 11, std::to_string(hz) + (hz == 200 ? " Hz" : ""), 7, Align::Centre);
    }
    // A Schroeder frequency inside the plot gets a dashed line and a centred label; a higher one
    // is only named, right-aligned above the plot.
    if (report.schroederHz <= kMaxModeHz) {
        line(cr, fx(report.schroederHz), top - 4, fx(report.schroederHz), bottom, 1, kInk, true);
        setColour(cr, kInk);
        text(cr, fx(report.schroederHz), top - 7, "Schroeder " + fixed(report.schroederHz, 1) + " Hz", 7,
             Align::Centre, true);
    } else {
        setColour(cr, kInk);
        text(cr, right, top - 7, "Schroeder " + fixed(report.schroederHz, 1) + " Hz (above the plot)", 7, Align::Right,
             true);
    }
}

}  // namespace

void checksPage(cairo_t* cr, const Plan& plan, const PlanReport& report, const SheetOptions& options, PageSize page)
{
    const LengthUnit unit = options.units;
    pageHeader(cr, page, 3, "Seat checks and room modes");
    double y = 64;
    const auto& p = report.projector;
    setColour(cr, kInk);
    // Each of the three summary lines starts with the mark for its check: the projector's fit, its
    // lens shift and its brightness.
    const std::string summary[] = {
        mark(p.fitsInRoom) + " projector fits: throw " + formatLength(p.throwDistanceM, unit) + " + body " +
            formatLength(plan.projector.bodyDepthM, unit) + " in a " + formatLength(plan.room.lengthM, unit) + " room",
        mark(p.lensShiftOk) + " lens shift " + signedFixed(p.lensShiftPct, 1) + " % (lens allows ±" +
            fixed(plan.projector.lensShiftMaxPct, 0) + " %)",
        mark(p.brightnessOk) + " brightness " + fixed(p.brightnessFL, 1) + " fL = " + fixed(p.brightnessNits, 1) +
            " nits (SMPTE 196M: at least " + fixed(plan.standards.minBrightnessFL, 1) + " fL)",
    };
    for (const auto& s : summary) {
        text(cr, kMargin, y, s, 8);
        y += 11;
    }
    for (const auto& row : report.rows) {
        // Rows with no required riser value get no line. The others compare the riser against what
        // is needed to see over the row in front.
        if (!row.riserNeededM)
            continue;
        text(cr, kMargin, y,
             mark(row.riserM >= *row.riserNeededM) + " row " + std::to_string(row.row) + " riser " +
                 formatLength(row.riserM, unit) + ", needs " + formatLength(*row.riserNeededM, unit) + " to see over row " +
                 std::to_string(row.row - 1),
             8);
        y += 11;
    }
    y += 8;
    text(cr, kMargin, y,
         "Angle: the screen's width seen from the eye; THX 36–45°, SMPTE EG-18 at least 30°; top: the screen top's "
         "elevation, at most " + fixed(plan.standards.maxTopElevationDeg, 0) + "°.",
         6.5);
    y += 9;
    text(cr, kMargin, y,
         std::string("Clearances in ") + (unit == LengthUnit::Metres ? "metres" : "inches") +
             " over the head in front and under the beam (≥ 0 clears; – nobody in front, or not under the beam). "
             "Speakers: within their role's angles.",
         6.5);
    y += 16;
    y = seatTable(cr, report, unit, y, page);

    y += 22;
    setColour(cr, kInk);
    text(cr, kMargin, y,
         "Room modes up to 200 Hz (" + std::to_string(report.roomModes.size()) + "), by kind; below the Schroeder "
         "frequency they shape the bass",
         9, Align::Left, true);
    modePlot(cr, report, kMargin, y + 22, page.width - kMargin);
}

}  // namespace cinequill::planner::sheet
