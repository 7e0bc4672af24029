// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/report.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace cinequill::planner {

namespace {

// One square foot in square metres; dividing an area in m² by it gives square feet.
constexpr double kSquareMetresPerSquareFoot = 0.09290304;
// Nits per foot-lambert; it multiplies the foot-lambert figure.
constexpr double kNitsPerFootLambert = 3.4262591;

}  // namespace

std::string_view modeKindName(ModeKind kind)
{
    switch (kind) {
    case ModeKind::Axial:
        return "axial";
    case ModeKind::Tangential:
        return "tangential";
    case ModeKind::Oblique:
        return "oblique";
    }
    // Reached only for a value that is none of the listed enumerators.
    return "";
}

std::string_view surfaceName(Surface surface)
{
    switch (surface) {
    case Surface::LeftWall:
        return "leftWall";
    case Surface::RightWall:
        return "rightWall";
    case Surface::Ceiling:
        return "ceiling";
    }
    return "";
}

ScreenReport screenReport(const Plan& plan)
{
    const ScreenGeometry g = screenGeometry(plan);
    return {g.widthM, g.heightM, g.bottomM, g.topM};
}

ProjectorReport projectorReport(const Plan& plan)
{
    const ScreenGeometry g = screenGeometry(plan);
    const auto& p = plan.projector;
    ProjectorReport r;
    r.throwDistanceM = throwDistance(plan);
    // The throw distance plus the projector's body depth must not exceed the room length.
    r.fitsInRoom = r.throwDistanceM + p.bodyDepthM <= plan.room.lengthM;
    // Shift is a percent of image height, positive when the image centre is above the lens. Bottom
    // 0.5 m, height 1 m and lens at 1.2 m give 100·(1.0 − 1.2)/1 = −20%. Only its size is checked
    // against the limit.
    r.lensShiftPct = 100 * ((g.bottomM + g.heightM / 2) - p.lensHeightM) / g.heightM;
    r.lensShiftOk = std::abs(r.lensShiftPct) <= p.lensShiftMaxPct;
    // Lumens times gain over the image area in square feet: 2000 lm on a 2 m × 1 m image (21.53
    // ft²) at gain 1 gives about 92.9 fL, or 318 nits.
    r.brightnessFL = p.lumens * plan.screen.gain / (g.widthM * g.heightM / kSquareMetresPerSquareFoot);
    r.brightnessNits = r.brightnessFL * kNitsPerFootLambert;
    r.brightnessOk = r.brightnessFL >= plan.standards.minBrightnessFL;
    return r;
}

std::vector<RowReport> rowReports(const Plan& plan)
{
    const auto& s = plan.seating;
    std::vector<RowReport> rows;
    for (int r = 1; r <= s.rows; ++r) {
        RowReport row;
        row.row = r;
        row.riserM = rowRiser(plan, r);
        // Row 1 has no row in front, so its needed riser keeps the RowReport default.
        if (r > 1)
            row.riserNeededM = riserNeeded(plan.screen.bottomM, rowRiser(plan, r - 1), s.eyeUprightM, s.headAboveEyeM,
                                           rowEyeDistance(plan, r), rowEyeDistance(plan, r - 1));
        rows.push_back(row);
    }
    return rows;
}

std::vector<SeatReport> seatReports(const Plan& plan, const std::vector<PlanSpeaker>& speakers)
{
    const auto& s = plan.seating;
    const ScreenGeometry g = screenGeometry(plan);
    const Beam beam = beamOf(plan);
    // Every seated head, row-major, for the sound paths that pass them.
    std::vector<Point3> heads;
    // A head's index is (row − 1)·seatsPerRow + (seat − 1). The seat loop relies on this to skip a
    // listener's own head and to turn a blocking index back into a seat.
    heads.reserve(static_cast<std::size_t>(s.rows * s.seatsPerRow));
    for (int r = 1; r <= s.rows; ++r) {
        for (int j = 1; j <= s.seatsPerRow; ++j)
            heads.push_back(headCentre(plan, r, j));
    }
    std::vector<bool> hidden;
    hidden.reserve(speakers.size());
    // Computed once per speaker rather than per seat, because being behind the image does not
    // depend on who listens; with a transparent screen it is always false.
    for (const auto& speaker : speakers)
        hidden.push_back(!plan.screen.acousticallyTransparent &&
                         behindImage(g, {speaker.xM, speaker.yM, speaker.zM}));

    std::vector<SeatReport> seats;
    seats.reserve(heads.size());
    for (int r = 1; r <= s.rows; ++r) {
        for (int j = 1; j <= s.seatsPerRow; ++j) {
            const Point3 eye = uprightEye(plan, r, j);
            const Point3 reclined = reclinedEye(plan, r, j);
            SeatReport seat;
            seat.row = r;
            seat.seat = j;
            seat.xM = eye.x;
            seat.yM = eye.y;
            seat.eyeZM = eye.z;

            const double dx = eye.x - g.centreXM;
            // The horizontal angle the image spans from the eye. A seat on the image's centre
            // line, 3.6576 m from a 2 m wide image, sees 2·atan(1/3.6576) ≈ 30.6°.
            seat.viewingAngleDeg =
                degrees(std::atan((dx + g.widthM / 2) / eye.y) - std::atan((dx - g.widthM / 2) / eye.y));
            seat.thx = thxAngleOk(seat.viewingAngleDeg);
            seat.smpte = smpteAngleOk(seat.viewingAngleDeg);
            // The angle up to the image's top edge, negative when the top is below the eye.
            seat.topElevationDeg = degrees(std::atan((g.topM - eye.z) / eye.y));
            seat.topElevationOk = seat.topElevationDeg <= plan.standards.maxTopElevationDeg;

            // Sightlines compare with the same seat number one row ahead, upright against upright
            // and reclined against reclined, using the top of that head.
            if (r > 1) {
                const Point3 frontEye = uprightEye(plan, r - 1, j);
                const Point3 frontReclined = reclinedEye(plan, r - 1, j);
                seat.sightlineClearanceM.upright = sightlineClearance(g.bottomM, eye.y, eye.z, frontEye.y,
                                                                      frontEye.z + s.headAboveEyeM);
                seat.sightlineClearanceM.reclined = sightlineClearance(
                    g.bottomM, reclined.y, reclined.z, frontReclined.y, frontReclined.z + s.headAboveEyeM);
            }

            seat.beamClearanceM.upright = beamClearance(beam, eye.x, eye.y, eye.z + s.headAboveEyeM);
            seat.beamClearanceM.reclined = beamClearance(beam, reclined.x, reclined.y, reclined.z + s.headAboveEyeM);
            // Standing head height is counted from the riser, not from the seated eye.
            seat.beamClearanceM.standing = beamClearance(beam, eye.x, eye.y, rowRiser(plan, r) + s.standingHeadM);

            // This seat's own index into heads; for example, row 2 seat 3 with 3 seats per row is
            // index 5.
            const std::size_t own = static_cast<std::size_t>((r - 1) * s.seatsPerRow + (j - 1));
            seat.speakers.reserve(speakers.size());
            for (std::size_t k = 0; k < speakers.size(); ++k) {
                const PlanSpeaker& speaker = speakers[k];
                const Point3 at{speaker.xM, speaker.yM, speaker.zM};
                const Direction d = directionFrom(eye, at);
                SeatSpeakerReport heard;
                heard.role = speaker.role;
                heard.azimuthDeg = d.azimuthDeg;
                heard.elevationDeg = d.elevationDeg;
                heard.distanceM = d.distanceM;
                heard.inRange = speakerAngleOk(speaker.role, plan.speakerLayout, d.azimuthDeg, d.elevationDeg);
                heard.behindScreen = hidden[k];
                const SoundPath path(at, eye);
                // Row by row (a row's heads share their y and z), the first head in the way.
                const std::size_t perRow = static_cast<std::size_t>(s.seatsPerRow);
                // Rows are tried front to back, and the loop runs only while clear holds, so it
                // stops at the first block. blockedBy therefore names the frontmost blocking row
                // and, within it, the lowest seat number. Checking mayReach on a row's first head
                // rules out the whole row, which works only because a row's heads share y and z.
                for (std::size_t first = 0; first < heads.size() && heard.clear; first += perRow) {
                    if (!path.mayReach(heads[first].y, heads[first].z))
                        continue;
                    for (std::size_t h = first; h < first + perRow; ++h) {
                        // The listener's own head is skipped, so a listener never blocks their own
                        // sound path.
                        if (h != own && path.passesThroughHead(heads[h])) {
                            heard.clear = false;
                            // Converts the index back to a 1-based row and seat: index 5 with 3
                            // seats per row is row 2, seat 3.
                            heard.blockedBy = SeatPlace{static_cast<int>(h / perRow) + 1,
                                                        static_cast<int>(h % perRow) + 1};
                            break;
                        }
                    }
                }
                // All three conditions must hold, so a centre speaker hidden by an opaque image
                // fails even when it is in range and clear.
                heard.ok = heard.inRange && !heard.behindScreen && heard.clear;
                seat.speakers.push_back(heard);
            }
            seats.push_back(std::move(seat));
        }
    }
    return seats;
}

std::vector<SpeakerReport> speakerReports(const Plan& plan, const std::vector<PlanSpeaker>& speakers)
{
    const Point3 mlp = mainListeningPosition(plan);
    const auto& st = plan.standards;
    std::vector<SpeakerReport> out;
    out.reserve(speakers.size());
    for (const auto& speaker : speakers) {
        const double d = directionFrom(mlp, {speaker.xM, speaker.yM, speaker.zM}).distanceM;
        // Reference level plus headroom, minus sensitivity, plus 20·log10(distance) for the
        // inverse-square loss. For example, 85 + 20 − 88 at 4 m is 17 + 12.04 = 29.04 dB, which is
        // stored as the linear 10^(29.04/10) ≈ 802.
        const double db = st.referenceDb + st.headroomDb - st.sensitivityDb + 20 * std::log10(d);
        out.push_back({speaker.role, speaker.xM, speaker.yM, speaker.zM, std::pow(10.0, db / 10)});
    }
    return out;
}

std::vector<RoomMode> roomModes(const PlanRoom& room)
{
    std::vector<RoomMode> modes;
    // Each index runs from 0 to 10; the all-zero set is skipped because it is not a mode.
    for (int nL = 0; nL <= 10; ++nL) {
        for (int nW = 0; nW <= 10; ++nW) {
            for (int nH = 0; nH <= 10; ++nH) {
                if (nL == 0 && nW == 0 && nH == 0)
                    continue;
                const double a = nL / room.lengthM, b = nW / room.widthM, c = nH / room.heightM;
                // Rectangular-room mode frequency: c/2 · sqrt((nL/L)² + (nW/W)² + (nH/H)²).
                const double f = kSpeedOfSound / 2 * std::sqrt(a * a + b * b + c * c);
                // Written negated so that a NaN frequency is dropped along with any above the
                // limit.
                if (!(f <= kMaxModeHz))
                    continue;
                // One non-zero index makes an axial mode, two a tangential mode and three an
                // oblique mode.
                const int nonZero = (nL != 0) + (nW != 0) + (nH != 0);
                const ModeKind kind = nonZero == 1 ? ModeKind::Axial
                                      : nonZero == 2 ? ModeKind::Tangential
                                                     : ModeKind::Oblique;
                modes.push_back({nL, nW, nH, f, kind});
            }
        }
    }
    // Ties in frequency, which occur when dimensions are equal or multiples of each other, are
    // broken by the indices so the order is fixed.
    std::sort(modes.begin(), modes.end(), [](const RoomMode& x, const RoomMode& y) {
        return std::tie(x.frequencyHz, x.nL, x.nW, x.nH) < std::tie(y.frequencyHz, y.nL, y.nW, y.nH);
    });
    return modes;
}

double schroederFrequency(const PlanRoom& room)
{
    const double volume = room.lengthM * room.widthM * room.heightM;
    // 2000·sqrt(RT60/V): a 6 × 4 × 2.5 m room (60 m³) at 0.3 s gives 2000·sqrt(0.005) ≈ 141 Hz.
    return 2000 * std::sqrt(room.rt60S / volume);
}

std::vector<Reflection> firstReflections(const Plan& plan, const std::vector<PlanSpeaker>& speakers)
{
    const Point3 mlp = mainListeningPosition(plan);
    std::vector<Reflection> out;
    for (const auto& speaker : speakers) {
        // Only FL, C and FR get reflection points.
        if (speaker.role != SpeakerRole::FL && speaker.role != SpeakerRole::C && speaker.role != SpeakerRole::FR)
            continue;
        const Point3 source{speaker.xM, speaker.yM, speaker.zM};
        for (const Surface surface : {Surface::LeftWall, Surface::RightWall, Surface::Ceiling}) {
            // The surface is the plane where one coordinate equals `plane`.
            const double plane = surface == Surface::LeftWall    ? 0.0
                                 : surface == Surface::RightWall ? plan.room.widthM
                                                                 : plan.room.heightM;
            // Picks the coordinate that crosses the surface, z for the ceiling and x for either
            // side wall; returning a reference lets the same code both read and write it.
            const auto coordinate = [surface](Point3& p) -> double& {
                return surface == Surface::Ceiling ? p.z : p.x;
            };
            Point3 image = source;
            // Mirrors the speaker across the plane; the reflected path is as long as the straight
            // line from this image to the listener.
            coordinate(image) = 2 * plane - coordinate(image);
            Point3 listener = mlp;
            const double span = coordinate(listener) - coordinate(image);
            // A speaker on the surface is its own image: the sound leaves the surface there.
            const double t = span != 0 ? (plane - coordinate(image)) / span : 0.0;
            Point3 point{image.x + (mlp.x - image.x) * t, image.y + (mlp.y - image.y) * t,
                         image.z + (mlp.z - image.z) * t};
            // Set exactly onto the plane so rounding cannot leave the point a hair off the
            // surface.
            coordinate(point) = plane;
            const double reflected = directionFrom(mlp, image).distanceM;
            const double direct = directionFrom(mlp, source).distanceM;
            // Extra path length over the speed of sound, in milliseconds: how long the reflection
            // arrives after the direct sound.
            out.push_back({speaker.role, surface, point, (reflected - direct) / kSpeedOfSound * 1000});
        }
    }
    return out;
}

PlanReport computeReport(const Plan& plan)
{
    // One speaker list is shared by the seat, speaker and reflection sections, so all three
    // describe the same speakers.
    const std::vector<PlanSpeaker> speakers = effectiveSpeakers(plan);
    PlanReport report;
    report.screen = screenReport(plan);
    report.projector = projectorReport(plan);
    report.rows = rowReports(plan);
    report.seats = seatReports(plan, speakers);
    report.speakers = speakerReports(plan, speakers);
    report.roomModes = roomModes(plan.room);
    report.schroederHz = schroederFrequency(plan.room);
    report.reflections = firstReflections(plan, speakers);
    return report;
}

}  // namespace cinequill::planner
