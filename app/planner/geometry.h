// SPDX-License-Identifier: GPL-3.0-or-later
//
// The geometry a plan implies (screen size, row and seat positions, the projector's throw, the
// main listening position) and the single checks the report is made of, each a plain formula
// so that it can be tried at its boundary on its own.
#pragma once

#include "planner/plan.h"

#include <optional>

namespace cinequill::planner {

struct Point3 {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Point3&) const = default;
};

struct ScreenGeometry {
    double widthM = 0;
    double heightM = 0;
    double bottomM = 0;
    double topM = 0;
    double centreXM = 0;
};

ScreenGeometry screenGeometry(const Plan& plan);
// The lens's distance from the screen wall: throwRatio times the image width.
double throwDistance(const Plan& plan);
Point3 lensPosition(const Plan& plan);

// Rows and seats are numbered from 1.
double rowEyeDistance(const Plan& plan, int row);
double rowRiser(const Plan& plan, int row);
double seatX(const Plan& plan, int seat);
Point3 uprightEye(const Plan& plan, int row, int seat);
Point3 reclinedEye(const Plan& plan, int row, int seat);
// The main listening position: the middle of the primary row, at its upright eye height.
Point3 mainListeningPosition(const Plan& plan);

// The lowest riser for the row at eyeY so that its upright sightline to the screen's bottom
// edge clears the upright head of the row in front (at frontEyeY on frontRiser); never negative.
double riserNeeded(double screenBottom, double frontRiser, double eyeUpright, double headAboveEye, double eyeY,
                   double frontEyeY);

// The height of the line from the eye (eyeY, eyeZ) to the screen's bottom edge at frontY,
// minus the head top in front (frontHeadZ); >= 0 is a clear view.
double sightlineClearance(double screenBottom, double eyeY, double eyeZ, double frontY, double frontHeadZ);

// The projector's light toward the screen's lower half, seen from the side: a wedge from the
// lens down to the screen's bottom edge that narrows from the image width to the lens.
struct Beam {
    double centreXM = 0;
    double halfWidthM = 0;  // at the screen
    double screenBottomM = 0;
    double lensZM = 0;
    double throwM = 0;
};
Beam beamOf(const Plan& plan);
// The beam's lower edge above a head top minus that head top (>= 0 clears); nothing when the
// head is not under the beam (behind the lens, at the wall, or beside the beam's width).
std::optional<double> beamClearance(const Beam& beam, double x, double yHead, double zHead);

// The checks' bands.
bool thxAngleOk(double viewingAngleDeg);    // 36 to 45 degrees
bool smpteAngleOk(double viewingAngleDeg);  // at least 30 degrees
bool clears(double clearanceM);             // a sightline or beam clearance >= 0
// The role's azimuth and elevation range (after the home layouts of the 7.1.4 standards) and
// its side of the room.
struct RoleRange {
    double minAbsAzimuthDeg;
    double maxAbsAzimuthDeg;
    double minElevationDeg;
    double maxElevationDeg;
};
RoleRange roleRange(SpeakerRole role);
bool speakerAngleOk(SpeakerRole role, double azimuthDeg, double elevationDeg);

// Direction from an ear to a point: azimuth 0 straight at the screen, positive to the right,
// in (-180, 180]; elevation positive up.
struct Direction {
    double azimuthDeg = 0;
    double elevationDeg = 0;
    double distanceM = 0;
};
Direction directionFrom(const Point3& ear, const Point3& target);

double degrees(double radians);
double radians(double degrees);

}  // namespace cinequill::planner
