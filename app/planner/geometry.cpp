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
    g.widthM = plan.screen.diagonalIn * kMetresPerInch * aspect / std::sqrt(aspect * aspect + 1);
    g.heightM = g.widthM / aspect;
    g.bottomM = plan.screen.bottomM;
    g.topM = g.bottomM + g.heightM;
    g.centreXM = plan.room.widthM / 2;
    return g;
}

double throwDistance(const Plan& plan)
{
    return plan.projector.throwRatio * screenGeometry(plan).widthM;
}

Point3 lensPosition(const Plan& plan)
{
    return {plan.room.widthM / 2, throwDistance(plan), plan.projector.lensHeightM};
}

double rowEyeDistance(const Plan& plan, int row)
{
    return plan.seating.firstRowM + (row - 1) * plan.seating.rowPitchM;
}

double rowRiser(const Plan& plan, int row)
{
    const auto& risers = plan.seating.risersM;
    return row >= 1 && static_cast<std::size_t>(row) <= risers.size() ? risers[row - 1] : 0.0;
}

double seatX(const Plan& plan, int seat)
{
    const int n = plan.seating.seatsPerRow;
    return plan.room.widthM / 2 + (seat - (n + 1) / 2.0) * plan.seating.seatWidthM;
}

Point3 uprightEye(const Plan& plan, int row, int seat)
{
    return {seatX(plan, seat), rowEyeDistance(plan, row), rowRiser(plan, row) + plan.seating.eyeUprightM};
}

Point3 reclinedEye(const Plan& plan, int row, int seat)
{
    return {seatX(plan, seat), rowEyeDistance(plan, row) + plan.seating.reclineShiftM,
            rowRiser(plan, row) + plan.seating.eyeReclinedM};
}

Point3 mainListeningPosition(const Plan& plan)
{
    const int row = plan.seating.primaryRow;
    return {plan.room.widthM / 2, rowEyeDistance(plan, row), rowRiser(plan, row) + plan.seating.eyeUprightM};
}

double riserNeeded(double screenBottom, double frontRiser, double eyeUpright, double headAboveEye, double eyeY,
                   double frontEyeY)
{
    const double needed =
        screenBottom + (frontRiser + eyeUpright + headAboveEye - screenBottom) * eyeY / frontEyeY - eyeUpright;
    return std::max(0.0, needed);
}

double sightlineClearance(double screenBottom, double eyeY, double eyeZ, double frontY, double frontHeadZ)
{
    return screenBottom + (eyeZ - screenBottom) * frontY / eyeY - frontHeadZ;
}

Beam beamOf(const Plan& plan)
{
    const ScreenGeometry image = screenGeometry(plan);
    return {image.centreXM, image.widthM / 2, image.bottomM, plan.projector.lensHeightM,
            plan.projector.throwRatio * image.widthM};
}

std::optional<double> beamClearance(const Beam& beam, double x, double yHead, double zHead)
{
    if (!(yHead > 0 && yHead < beam.throwM))
        return std::nullopt;
    if (std::abs(x - beam.centreXM) > beam.halfWidthM * (1 - yHead / beam.throwM))
        return std::nullopt;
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
    return clearanceM >= 0;
}

RoleRange roleRange(SpeakerRole role)
{
    switch (role) {
    case SpeakerRole::C:
        return {0, 5, -10, 15};
    case SpeakerRole::FL:
    case SpeakerRole::FR:
        return {22, 30, -10, 15};
    case SpeakerRole::SL:
    case SpeakerRole::SR:
        return {90, 110, -10, 15};
    case SpeakerRole::BL:
    case SpeakerRole::BR:
        return {135, 150, -10, 15};
    case SpeakerRole::TFL:
    case SpeakerRole::TFR:
        return {0, 90, 30, 55};
    case SpeakerRole::TRL:
    case SpeakerRole::TRR:
        return {90, 180, 30, 55};
    }
    return {0, 0, 0, 0};
}

bool speakerAngleOk(SpeakerRole role, double azimuthDeg, double elevationDeg)
{
    const RoleRange range = roleRange(role);
    const double a = std::abs(azimuthDeg);
    if (a < range.minAbsAzimuthDeg || a > range.maxAbsAzimuthDeg)
        return false;
    if (elevationDeg < range.minElevationDeg || elevationDeg > range.maxElevationDeg)
        return false;
    const int side = roleSide(role);
    return side == 0 || (side < 0 ? azimuthDeg <= 0 : azimuthDeg >= 0);
}

Direction directionFrom(const Point3& ear, const Point3& target)
{
    const double dx = target.x - ear.x;
    const double dy = target.y - ear.y;
    const double dz = target.z - ear.z;
    Direction d;
    d.azimuthDeg = degrees(std::atan2(dx, -dy));
    // Straight behind is +180, whichever way the zero's sign fell.
    if (d.azimuthDeg == -180)
        d.azimuthDeg = 180;
    d.elevationDeg = degrees(std::atan2(dz, std::sqrt(dx * dx + dy * dy)));
    d.distanceM = std::sqrt(dx * dx + dy * dy + dz * dz);
    return d;
}

}  // namespace cinequill::planner
