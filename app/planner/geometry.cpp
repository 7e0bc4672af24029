// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/geometry.h"

#include <algorithm>
#include <cmath>

namespace cinequill::planner {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerInch = 0.0254;

}  // namespace

double degrees(double radians)
{
    return radians * (180.0 / kPi);
}

double radians(double degrees)
{
    return degrees * (kPi / 180.0);
}

ScreenGeometry screenGeometry(const Plan& plan)
{
    const double aspect = plan.screen.aspect;
    ScreenGeometry g;
    // Width follows from the diagonal and aspect a as d·a/√(a²+1): 110 in (2.794 m) at 2.39 gives
    // about 2.58 m wide and 1.08 m high.
    g.widthM = plan.screen.diagonalIn * kMetresPerInch * aspect / std::sqrt(aspect * aspect + 1);
    g.heightM = g.widthM / aspect;
    g.bottomM = plan.screen.bottomM;
    g.topM = g.bottomM + g.heightM;
    // The image is always centred across the room's width.
    g.centreXM = plan.room.widthM / 2;
    return g;
}

double throwDistance(const Plan& plan)
{
    return plan.projector.throwRatio * screenGeometry(plan).widthM;
}

Point3 lensPosition(const Plan& plan)
{
    // The lens is centred across the room, at the throw distance from the screen wall.
    return {plan.room.widthM / 2, throwDistance(plan), plan.projector.lensHeightM};
}

double rowEyeDistance(const Plan& plan, int row)
{
    // Rows count from 1: with a first row at 2.8 m and a 1.2 m pitch, row 3's eyes are at 5.2 m.
    return plan.seating.firstRowM + (row - 1) * plan.seating.rowPitchM;
}

double rowRiser(const Plan& plan, int row)
{
    const auto& risers = plan.seating.risersM;
    // Rows are 1-based, and a row outside risersM (including 0 or a negative number) stands on the
    // floor.
    return row >= 1 && static_cast<std::size_t>(row) <= risers.size() ? risers[row - 1] : 0.0;
}

double seatX(const Plan& plan, int seat)
{
    const int n = plan.seating.seatsPerRow;
    // Seats are centred about the room's middle: with n = 3, seat 2 is at the centre; with n = 4,
    // seats 2 and 3 are half a seat either side of it.
    return plan.room.widthM / 2 + (seat - (n + 1) / 2.0) * plan.seating.seatWidthM;
}

Point3 uprightEye(const Plan& plan, int row, int seat)
{
    return {seatX(plan, seat), rowEyeDistance(plan, row), rowRiser(plan, row) + plan.seating.eyeUprightM};
}

Point3 reclinedEye(const Plan& plan, int row, int seat)
{
    // Reclining moves the eye back from the screen by reclineShiftM and to its own height above
    // the riser.
    return {seatX(plan, seat), rowEyeDistance(plan, row) + plan.seating.reclineShiftM,
            rowRiser(plan, row) + plan.seating.eyeReclinedM};
}

Point3 mainListeningPosition(const Plan& plan)
{
    const int row = plan.seating.primaryRow;
    // Always at mid-width, which with an even number of seats falls between two seats.
    return {plan.room.widthM / 2, rowEyeDistance(plan, row), rowRiser(plan, row) + plan.seating.eyeUprightM};
}

double riserNeeded(double screenBottom, double frontRiser, double eyeUpright, double headAboveEye, double eyeY,
                   double frontEyeY)
{
    // Similar triangles: the line from the screen's bottom over the front viewer's head top,
    // carried back to eyeY, gives the eye height needed, and eyeUpright is taken off to get the
    // riser; with a bottom of 0.7, a head top of 1.2 at 2.8 and eyes 1.1 up at 4.0, that is 0.7 +
    // 0.5·4.0/2.8 - 1.1 ≈ 0.31.
    const double needed =
        screenBottom + (frontRiser + eyeUpright + headAboveEye - screenBottom) * eyeY / frontEyeY - eyeUpright;
    return std::max(0.0, needed);
}

double sightlineClearance(double screenBottom, double eyeY, double eyeZ, double frontY, double frontHeadZ)
{
    // The height at frontY of the line from the eye to the screen's bottom, less the front head's
    // height; positive means the view clears, and eyeY must be non-zero.
    return screenBottom + (eyeZ - screenBottom) * frontY / eyeY - frontHeadZ;
}

Beam beamOf(const Plan& plan)
{
    const ScreenGeometry image = screenGeometry(plan);
    // Fields in order: the image's centre x, its half width, its bottom, the lens height, and the
    // throw.
    return {image.centreXM, image.widthM / 2, image.bottomM, plan.projector.lensHeightM,
            plan.projector.throwRatio * image.widthM};
}

std::optional<double> beamClearance(const Beam& beam, double x, double yHead, double zHead)
{
    // Only heads between the screen wall and the lens can meet the beam; the negated test also
    // rejects NaN.
    if (!(yHead > 0 && yHead < beam.throwM))
        return std::nullopt;
    // Seen from above, the beam narrows linearly from the image's half width at the screen to
    // nothing at the lens.
    if (std::abs(x - beam.centreXM) > beam.halfWidthM * (1 - yHead / beam.throwM))
        return std::nullopt;
    // The beam's lower edge rises linearly from the screen's bottom to the lens height; a positive
    // result means the head is below it.
    const double lowerEdge = beam.screenBottomM + (beam.lensZM - beam.screenBottomM) * yHead / beam.throwM;
    return lowerEdge - zHead;
}

bool thxAngleOk(double viewingAngleDeg)
{
    return viewingAngleDeg >= 36 && viewingAngleDeg <= 45;
}

bool smpteAngleOk(double viewingAngleDeg)
{
    return viewingAngleDeg >= 30;
}

bool clears(double clearanceM)
{
    // A clearance of exactly zero counts as clearing.
    return clearanceM >= 0;
}

RoleRange roleRange(SpeakerRole role, SpeakerLayout layout)
{
    switch (role) {
    case SpeakerRole::C:
        // Each range gives the minimum and maximum absolute azimuth, then the minimum and maximum
        // elevation, in degrees.
        return {0, 5, -10, 15};
    case SpeakerRole::FL:
    case SpeakerRole::FR:
        return {22, 30, -10, 15};
    case SpeakerRole::FWL:
    case SpeakerRole::FWR:
        return {45, 60, -10, 15};
    case SpeakerRole::SL:
    case SpeakerRole::SR:
        // Without back surrounds the side pair covers the back too, so it sits further back.
        if (!layoutHasRole(layout, SpeakerRole::BL))
            return {100, 120, -10, 15};
        return {90, 110, -10, 15};
    case SpeakerRole::BL:
    case SpeakerRole::BR:
        return {135, 150, -10, 15};
    case SpeakerRole::TFL:
    case SpeakerRole::TFR:
        return {0, 90, 30, 55};
    case SpeakerRole::TML:
    case SpeakerRole::TMR:
        return {0, 180, 65, 90};
    case SpeakerRole::TRL:
    case SpeakerRole::TRR:
        return {90, 180, 30, 55};
    }
    // Reached only for a role value outside the cases above.
    return {0, 0, 0, 0};
}

bool speakerAngleOk(SpeakerRole role, SpeakerLayout layout, double azimuthDeg, double elevationDeg)
{
    // The recommended layout aims some speakers at the very edge of their range (FL/FR at 30°);
    // atan2 of the placed position can come back a few ulps past it. A billionth of a degree is
    // far below anything a tape measure sets, so the edges are taken with that much slack.
    constexpr double kEdgeDeg = 1e-9;
    const RoleRange range = roleRange(role, layout);
    const double a = std::abs(azimuthDeg);
    if (a < range.minAbsAzimuthDeg - kEdgeDeg || a > range.maxAbsAzimuthDeg + kEdgeDeg)
        return false;
    if (elevationDeg < range.minElevationDeg - kEdgeDeg || elevationDeg > range.maxElevationDeg + kEdgeDeg)
        return false;
    const int side = roleSide(role);
    // A role with a negative side must have an azimuth of at most 0 and one with a positive side
    // at least 0, by directionFrom's sign (positive toward +x); a side of 0 allows either.
    return side == 0 || (side < 0 ? azimuthDeg <= 0 : azimuthDeg >= 0);
}

bool behindImage(const ScreenGeometry& image, const Point3& speaker)
{
    // Counts as behind the image when within kBehindImageM of the screen wall and inside the
    // image's rectangle grown by that margin on each side.
    return speaker.y <= kBehindImageM && speaker.x >= image.centreXM - image.widthM / 2 - kBehindImageM &&
           speaker.x <= image.centreXM + image.widthM / 2 + kBehindImageM &&
           speaker.z >= image.bottomM - kBehindImageM && speaker.z <= image.topM + kBehindImageM;
}

Point3 headCentre(const Plan& plan, int row, int seat)
{
    const Point3 eye = uprightEye(plan, row, seat);
    // The head's centre is a head radius below its top, and its top is headAboveEyeM above the
    // upright eye.
    return {eye.x, eye.y, eye.z + plan.seating.headAboveEyeM - kHeadRadiusM};
}

SoundPath::SoundPath(const Point3& speaker, const Point3& ear)
    : m_a(speaker)
    , m_d{ear.x - speaker.x, ear.y - speaker.y, ear.z - speaker.z}
    , m_length2(m_d.x * m_d.x + m_d.y * m_d.y + m_d.z * m_d.z)
{
    // The segment's bounding box is grown by slightly more than a head radius on each side.
    const double margin = kHeadRadiusM * 1.001;
    m_low = {std::min(speaker.x, ear.x) - margin, std::min(speaker.y, ear.y) - margin,
             std::min(speaker.z, ear.z) - margin};
    m_high = {std::max(speaker.x, ear.x) + margin, std::max(speaker.y, ear.y) + margin,
              std::max(speaker.z, ear.z) + margin};
}

double SoundPath::distanceTo(const Point3& p) const
{
    return std::sqrt(squaredDistanceTo(p));
}

double distanceToSegment(const Point3& p, const Point3& a, const Point3& b)
{
    // Builds a fresh SoundPath on each call.
    return SoundPath(a, b).distanceTo(p);
}

namespace {

// The eye distances y > 0 at which a seat u off the screen's centre line sees a screen w wide
// fill at least thetaDeg (0 < theta < 90): the angle is atan((u + w/2)/y) - atan((u - w/2)/y),
// whose tangent is w·y / (y² + ab) with ab = u² - w²/4, so the bounds are the roots of
// tan(theta)·y² - w·y + tan(theta)·ab. A seat within the image's width sees more the closer it
// sits (low 0); one beside it sees most at y = √ab.
std::optional<Span> fillsAtLeast(double w, double u, double thetaDeg)
{
    const double t = std::tan(radians(thetaDeg));
    const double ab = u * u - w * w / 4;
    const double discriminant = w * w - 4 * t * t * ab;
    // A negative discriminant means no distance makes the screen fill the angle for this seat.
    if (discriminant < 0)
        return std::nullopt;
    const double high = (w + std::sqrt(discriminant)) / (2 * t);
    // When ab ≤ 0 the seat lies within the image's width and the smaller root is at most 0, so the
    // span starts at the screen: for w 2.58, u 0 and 36°, it is 0 to about 3.97 m.
    if (ab <= 0)
        return Span{0, high};
    return Span{ab / high, high};  // the roots' product is ab
}

std::vector<Span> distancesFilling(double w, double u, double minDeg, std::optional<double> maxDeg)
{
    const auto wide = fillsAtLeast(w, u, minDeg);
    if (!wide)
        return {};
    // The distances where the screen fills at least maxDeg are taken out of those where it fills
    // at least minDeg.
    const auto tooWide = maxDeg ? fillsAtLeast(w, u, *maxDeg) : std::nullopt;
    if (!tooWide)
        return {*wide};
    // A seat within the image's width sees too much everywhere nearer than tooWide->high, so only
    // the far band is left.
    if (tooWide->low == 0)
        return {{tooWide->high, wide->high}};
    // A seat beside the image sees too much only in a middle band, leaving a near band and a far
    // band; the shared ends keep both spans closed.
    return {{wide->low, tooWide->low}, {tooWide->high, wide->high}};
}

std::vector<Span> intersect(const std::vector<Span>& a, const std::vector<Span>& b)
{
    std::vector<Span> out;
    for (const Span& x : a) {
        for (const Span& y : b) {
            // Every pairwise overlap is kept, including one that only touches at a single point
            // (low equal to high).
            const double low = std::max(x.low, y.low), high = std::min(x.high, y.high);
            if (low <= high)
                out.push_back({low, high});
        }
    }
    std::sort(out.begin(), out.end(), [](const Span& x, const Span& y) { return x.low < y.low; });
    return out;
}

}  // namespace

std::vector<Span> eyeDistancesFilling(const Plan& plan, double minDeg, std::optional<double> maxDeg)
{
    const double w = screenGeometry(plan).widthM;
    std::vector<Span> spans{{0, plan.room.lengthM}};
    // Each seat's allowed distances narrow the spans, so what is left suits every seat in the row;
    // the initial span already limits the result to 0..length.
    for (int j = 1; j <= plan.seating.seatsPerRow; ++j)
        spans = intersect(spans, distancesFilling(w, std::abs(seatX(plan, j) - plan.room.widthM / 2), minDeg, maxDeg));
    // The eyes stand in front of the back wall, never at it.
    std::erase_if(spans, [&](const Span& s) { return s.high <= 0 || s.low >= plan.room.lengthM; });
    return spans;
}

std::vector<Span> thxEyeDistances(const Plan& plan)
{
    return eyeDistancesFilling(plan, 36, 45);
}

std::optional<Span> lensHeightsInRange(const Plan& plan)
{
    const ScreenGeometry image = screenGeometry(plan);
    const double centre = image.bottomM + image.heightM / 2;
    // The lens can reach lensShiftMaxPct of the image's height above or below its centre: a 1.08 m
    // image at 50% reaches ±0.54 m, clamped to the floor and ceiling.
    const double reach = plan.projector.lensShiftMaxPct / 100 * image.heightM;
    const Span span{std::max(centre - reach, 0.0), std::min(centre + reach, plan.room.heightM)};
    // The negated test also rejects NaN bounds.
    if (!(span.low <= span.high) || span.high <= 0)
        return std::nullopt;
    return span;
}

Direction directionFrom(const Point3& ear, const Point3& target)
{
    const double dx = target.x - ear.x;
    const double dy = target.y - ear.y;
    const double dz = target.z - ear.z;
    Direction d;
    // 0° is straight toward the screen (−y), positive to the right (+x), ±180 behind: a target 1 m
    // right and 1 m nearer the screen is at 45°.
    d.azimuthDeg = degrees(std::atan2(dx, -dy));
    // Straight behind is +180, whichever way the zero's sign fell.
    if (d.azimuthDeg == -180)
        d.azimuthDeg = 180;
    // Elevation is measured from the horizontal plane through the ear.
    d.elevationDeg = degrees(std::atan2(dz, std::sqrt(dx * dx + dy * dy)));
    d.distanceM = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d;
}

}  // namespace cinequill::planner
