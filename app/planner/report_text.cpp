// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report_text.h"

#include "planner/report_verdict.h"
#include "planner/text_format.h"

#include <cmath>
#include <string_view>

namespace cinequill::planner {

namespace {

// The prefix of every judged line in the text, in both the summary and the seat blocks.
std::string_view mark(bool ok)
{
    return ok ? "✓" : "✗";
}

// The standard each speaker role's angles come from.
std::string_view roleStandard(SpeakerRole role)
{
    // The six top roles fall under the height standard; every other role reaches the default
    // label.
    switch (role) {
    case SpeakerRole::TFL:
    case SpeakerRole::TFR:
    case SpeakerRole::TML:
    case SpeakerRole::TMR:
    case SpeakerRole::TRL:
    case SpeakerRole::TRR:
        return "Dolby Atmos home / ITU-R BS.2051";
    default:
        return "Dolby home / ITU-R BS.775";
    }
}

// Whole degrees for the printed bounds of a role's range; for example, range(22, 30) gives "22 to
// 30".
std::string range(double low, double high)
{
    return fixed(low, 0) + " to " + fixed(high, 0);
}

// Ceiling breaks out to the final return, so the function returns a string on every path,
// including a value outside the three enumerators.
std::string_view surfaceText(Surface surface)
{
    switch (surface) {
    case Surface::LeftWall:
        return "left wall";
    case Surface::RightWall:
        return "right wall";
    case Surface::Ceiling:
        break;
    }
    return "ceiling";
}

// Every summary and seat line goes through here, so each one ends with a single '\n'.
void line(std::string& out, std::string_view text)
{
    out.append(text);
    out.push_back('\n');
}

// The order of sections is room, screen, projector, rows, speakers, modes, then reflections;
// reportText puts the verdict above this and the seat blocks after it.
void summary(std::string& out, const Plan& plan, const PlanReport& report)
{
    const auto& s = report.screen;
    const auto& p = report.projector;
    line(out, "Room " + fixed(plan.room.lengthM, 3) + " m long × " + fixed(plan.room.widthM, 3) + " m wide × " +
                  fixed(plan.room.heightM, 3) + " m high, RT60 " + fixed(plan.room.rt60S, 2) + " s");
    line(out, "Screen " + fixed(s.widthM, 3) + " × " + fixed(s.heightM, 3) + " m (" + fixed(plan.screen.diagonalIn, 1) +
                  "\" diagonal), bottom " + fixed(s.bottomM, 3) + " m, top " + fixed(s.topM, 3) + " m, " +
                  (plan.screen.acousticallyTransparent ? "acoustically transparent" : "opaque to sound"));
    line(out, "Projector");
    // These are copied out so that the lambdas below can test the same bound the projector check
    // used when fixedKeeping chooses its digits.
    const double body = plan.projector.bodyDepthM, length = plan.room.lengthM;
    const double shiftMax = plan.projector.lensShiftMaxPct, minFL = plan.standards.minBrightnessFL;
    // fixedKeeping prints the value with the given decimals unless rounding would move it to the
    // other side of the predicate; then it prints more digits. For example, 35.99996 judged by ">=
    // 36" prints "35.99996", not "36.0".
    line(out, "  " + std::string(mark(p.fitsInRoom)) + " throw " +
                  fixedKeeping(p.throwDistanceM, 3, [&](double t) { return t + body <= length; }) + " m + body " +
                  fixed(body, 3) + " m within the room's " + fixed(length, 3) + " m");
    line(out, "  " + std::string(mark(p.lensShiftOk)) + " lens shift " +
                  signedFixedKeeping(p.lensShiftPct, 1, [&](double v) { return std::abs(v) <= shiftMax; }) +
                  " % of the image height (lens allows ±" + fixed(shiftMax, 0) + " %)");
    line(out, "  " + std::string(mark(p.brightnessOk)) + " brightness " +
                  fixedKeeping(p.brightnessFL, 1, [&](double v) { return v >= minFL; }) + " fL = " +
                  fixed(p.brightnessNits, 1) + " nits (SMPTE 196M: at least " + fixed(minFL, 1) + " fL)");
    line(out, "Rows");
    // The first row has nothing to see over, so it gets a plain riser line with no mark.
    for (const auto& row : report.rows) {
        if (!row.riserNeededM) {
            line(out, "  row " + std::to_string(row.row) + ": riser " + fixed(row.riserM, 3) + " m");
            continue;
        }
        // The mark comes from riserClears rather than from comparing the two figures here, so this
        // line agrees with the verdict. riserFigures then rounds the figures so they do not
        // contradict the mark; for example, (0.3, 0.385174, false) gives "0.300" and "0.386".
        const bool ok = riserClears(report, row.row);
        const auto [riser, needed] = riserFigures(row.riserM, *row.riserNeededM, ok);
        line(out, "  " + std::string(mark(ok)) + " row " + std::to_string(row.row) + ": riser " + riser + " m, needs " +
                      needed + " m to see over row " + std::to_string(row.row - 1) + " (upright)");
    }
    line(out, std::string(layoutName(plan.speakerLayout)) + " speakers (amplifier power for " +
                  fixed(plan.standards.referenceDb, 0) + " dB reference + " + fixed(plan.standards.headroomDb, 0) +
                  " dB peaks at the main listening position)");
    for (const auto& sp : report.speakers)
        line(out, "  " + std::string(roleName(sp.role)) + " at x " + fixed(sp.xM, 3) + ", y " + fixed(sp.yM, 3) +
                      ", z " + fixed(sp.zM, 3) + " m: " + fixed(sp.amplifierW, 0) + " W");
    // The count covers every mode up to kMaxModeHz, while the list below shows only the axial
    // modes at or below the Schroeder frequency.
    std::string modes = "Room modes up to " + fixed(kMaxModeHz, 0) + " Hz: " + std::to_string(report.roomModes.size()) +
                        "; Schroeder frequency " + fixed(report.schroederHz, 1) + " Hz";
    line(out, modes);
    // shown counts the listed modes, so the label is written once, before the first one. The
    // closing newline is added only when at least one mode was listed, so an empty list leaves no
    // blank line.
    std::size_t shown = 0;
    for (const auto& m : report.roomModes) {
        if (m.kind != ModeKind::Axial || m.frequencyHz > report.schroederHz)
            continue;
        if (shown++ == 0)
            out += "  axial below Schroeder:";
        // Appended piece by piece (g++ 12 at -O3 misreads "literal" + std::string&&).
        for (const std::string& piece : {std::string(" "), fixed(m.frequencyHz, 1), std::string(" Hz ("),
                                         std::to_string(m.nL), std::string(","), std::to_string(m.nW),
                                         std::string(","), std::to_string(m.nH), std::string(")")})
            out += piece;
    }
    if (shown)
        out += "\n";
    // The delay is shown as "+" because it is the extra time of the reflected path.
    line(out, "First reflections seen from the main listening position");
    for (const auto& r : report.reflections)
        line(out, "  " + std::string(roleName(r.role)) + " " + std::string(surfaceText(r.surface)) + " at x " +
                      fixed(r.point.x, 3) + ", y " + fixed(r.point.y, 3) + ", z " + fixed(r.point.z, 3) + " m, +" +
                      fixed(r.delayMs, 2) + " ms");
}

// A present value is marked and printed with the digits that keep its side of clears; per the
// tests, 0.0004 prints "0.000" but -0.0004 prints "-0.0004", so a failing clearance never reads as
// 0.000. An absent value prints a dash and the reason it does not apply.
void clearance(std::string& out, std::string_view what, const std::optional<double>& value, std::string_view none)
{
    if (value)
        line(out, "    " + std::string(mark(clears(*value))) + " " + std::string(what) + " " +
                      signedFixedKeeping(*value, 3, clears) + " m");
    else
        line(out, "    – " + std::string(what) + ": " + std::string(none));
}

// The same viewing angle is printed twice, each time with digits kept against its own band (THX
// 36–45°, SMPTE at least 30°), so the two lines can show different digits for one value.
void seatBlock(std::string& out, const Plan& plan, const SeatReport& seat)
{
    line(out, "Row " + std::to_string(seat.row) + " seat " + std::to_string(seat.seat) + " (x " + fixed(seat.xM, 3) +
                  ", y " + fixed(seat.yM, 3) + ", eye " + fixed(seat.eyeZM, 3) + " m)");
    line(out, "    " + std::string(mark(seat.thx)) + " viewing angle " +
                  fixedKeeping(seat.viewingAngleDeg, 1, thxAngleOk) + "° (THX: 36–45°)");
    line(out, "    " + std::string(mark(seat.smpte)) + " viewing angle " +
                  fixedKeeping(seat.viewingAngleDeg, 1, smpteAngleOk) + "° (SMPTE EG-18: at least 30°)");
    const double maxTop = plan.standards.maxTopElevationDeg;
    line(out, "    " + std::string(mark(seat.topElevationOk)) + " screen top " +
                  fixedKeeping(seat.topElevationDeg, 1, [maxTop](double v) { return v <= maxTop; }) +
                  "° up (at most " + fixed(maxTop, 0) + "°)");
    // One reason serves both sightline lines, because upright and reclined are absent together in
    // the first row.
    const std::string_view firstRow = "first row, nobody in front";
    clearance(out, "sightline over the head in front, upright", seat.sightlineClearanceM.upright, firstRow);
    clearance(out, "sightline over the head in front, reclined", seat.sightlineClearanceM.reclined, firstRow);
    const std::string_view outside = "not under the beam";
    clearance(out, "projector beam over the head, upright", seat.beamClearanceM.upright, outside);
    clearance(out, "projector beam over the head, reclined", seat.beamClearanceM.reclined, outside);
    clearance(out, "projector beam over the head, standing", seat.beamClearanceM.standing, outside);
    // Each speaker is judged against its role's range for the plan's layout. Azimuth is compared
    // by its absolute value, so a left and a right speaker share one range, and both angles keep
    // their sign when printed.
    for (const auto& s : seat.speakers) {
        const RoleRange r = roleRange(s.role, plan.speakerLayout);
        const auto azimuthIn = [r](double a) {
            return std::abs(a) >= r.minAbsAzimuthDeg && std::abs(a) <= r.maxAbsAzimuthDeg;
        };
        const auto elevationIn = [r](double e) { return e >= r.minElevationDeg && e <= r.maxElevationDeg; };
        std::string text = "    " + std::string(mark(s.ok)) + " " + std::string(roleName(s.role)) + " azimuth " +
                           signedFixedKeeping(s.azimuthDeg, 1, azimuthIn) + "°, elevation " +
                           signedFixedKeeping(s.elevationDeg, 1, elevationIn) + "°, " + fixed(s.distanceM, 2) +
                           " m (" + std::string(roleStandard(s.role)) + ": |azimuth| " +
                           range(r.minAbsAzimuthDeg, r.maxAbsAzimuthDeg) + "°, elevation " +
                           range(r.minElevationDeg, r.maxElevationDeg) + "°)";
        // An empty string from speakerTrouble means nothing is appended; otherwise the reason,
        // such as which head blocks the speaker, follows a colon.
        const std::string why = speakerTrouble(s);
        if (!why.empty())
            text += ": " + why;
        line(out, text);
    }
}

}  // namespace

// The verdict comes first and is followed by a blank line, then the summary, then one block per
// seat in report order, each preceded by a blank line.
std::string reportText(const Plan& plan, const PlanReport& report)
{
    std::string out = reportVerdict(plan, report);
    out += "\n";
    summary(out, plan, report);
    for (const auto& seat : report.seats) {
        out += "\n";
        seatBlock(out, plan, seat);
    }
    return out;
}

}  // namespace cinequill::planner
