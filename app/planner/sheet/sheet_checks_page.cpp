// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 3: every seat's checks, the projector's and the risers', and the room's modes up to
// 200 Hz plotted by kind with the Schroeder frequency marked.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/text_format.h"

#include <string>
#include <utility>

namespace cinequill::planner::sheet {

namespace {

std::string mark(bool ok)
{
    return ok ? "✓" : "✗";
}

std::string clearanceCell(const std::optional<double>& value)
{
    return value ? mark(clears(*value)) + " " + signedFixed(*value, 3) : "–";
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

double seatTable(cairo_t* cr, const PlanReport& report, double y)
{
    const double size = 7;
    struct Column {
        double x;
        const char* title;
    };
    const Column columns[] = {{kMargin, "Seat"},          {kMargin + 30, "Angle"},      {kMargin + 64, "THX"},
                              {kMargin + 88, "SMPTE"},      {kMargin + 118, "Top"},       {kMargin + 160, "Sight up"},
                              {kMargin + 202, "Sight rec."}, {kMargin + 246, "Beam up"},   {kMargin + 288, "Beam rec."},
                              {kMargin + 330, "Standing"}, {kMargin + 374, "Speakers in range"}};
    setColour(cr, kInk);
    for (const auto& c : columns)
        text(cr, c.x, y, c.title, size, Align::Left, true);
    y += 3;
    line(cr, kMargin, y, kMargin + 515, y, 0.5, kInk);
    y += 10;
    for (const auto& seat : report.seats) {
        setColour(cr, kInk);
        const std::string cells[] = {
            seatName(seat),
            fixed(seat.viewingAngleDeg, 1) + "°",
            mark(seat.thx),
            mark(seat.smpte),
            mark(seat.topElevationOk) + " " + fixed(seat.topElevationDeg, 1) + "°",
            clearanceCell(seat.sightlineClearanceM.upright),
            clearanceCell(seat.sightlineClearanceM.reclined),
            clearanceCell(seat.beamClearanceM.upright),
            clearanceCell(seat.beamClearanceM.reclined),
            clearanceCell(seat.beamClearanceM.standing),
        };
        for (int i = 0; i < 10; ++i)
            text(cr, columns[i].x, y, cells[i], size);
        const auto [count, misses] = speakersCell(seat);
        text(cr, columns[10].x, y, count, size);
        if (!misses.empty())
            text(cr, columns[10].x + 30, y, "off: " + misses, 5.5);
        y += 10.5;
    }
    return y;
}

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
    for (const auto& m : report.roomModes) {
        const double lane = top + static_cast<int>(m.kind) * laneHeight;
        line(cr, fx(m.frequencyHz), lane + 3, fx(m.frequencyHz), lane + laneHeight - 3, 0.8, modeColour(m.kind));
    }
    const double bottom = top + 3 * laneHeight;
    outline(cr, plotLeft, top, width, 3 * laneHeight, 0.6, kInk);
    for (int hz = 0; hz <= 200; hz += 25) {
        line(cr, fx(hz), bottom, fx(hz), bottom + 3, 0.5, kInk);
        if (hz % 50 == 0)
            text(cr, fx(hz), bottom + 11, std::to_string(hz) + (hz == 200 ? " Hz" : ""), 7, Align::Centre);
    }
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

void checksPage(cairo_t* cr, const Plan& plan, const PlanReport& report, PageSize page)
{
    pageHeader(cr, page, 3, "Seat checks and room modes");
    double y = 64;
    const auto& p = report.projector;
    setColour(cr, kInk);
    const std::string summary[] = {
        mark(p.fitsInRoom) + " projector fits: throw " + fixed(p.throwDistanceM, 3) + " m + body " +
            fixed(plan.projector.bodyDepthM, 3) + " m in a " + fixed(plan.room.lengthM, 3) + " m room",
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
        if (!row.riserNeededM)
            continue;
        text(cr, kMargin, y,
             mark(row.riserM >= *row.riserNeededM) + " row " + std::to_string(row.row) + " riser " +
                 fixed(row.riserM, 3) + " m, needs " + fixed(*row.riserNeededM, 3) + " m to see over row " +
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
         "Clearances in metres over the head in front and under the beam (≥ 0 clears; – nobody in front, or not "
         "under the beam). Speakers: within their role's angles.",
         6.5);
    y += 16;
    y = seatTable(cr, report, y);

    y += 22;
    setColour(cr, kInk);
    text(cr, kMargin, y,
         "Room modes up to 200 Hz (" + std::to_string(report.roomModes.size()) + "), by kind; below the Schroeder "
         "frequency they shape the bass",
         9, Align::Left, true);
    modePlot(cr, report, kMargin, y + 22, page.width - kMargin);
}

}  // namespace cinequill::planner::sheet
