// SPDX-License-Identifier: GPL-3.0-or-later
//
// The geometry a plan implies (screen size, row and seat positions, the projector's throw, the
// main listening position) and the single checks the report is made of, each a plain formula
// so that it can be tried at its boundary on its own.
#pragma once

#include "planner/plan.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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
// The role's azimuth and elevation range in a layout (after the home layouts of the surround
// and height standards) and its side of the room.
struct RoleRange {
    double minAbsAzimuthDeg;
    double maxAbsAzimuthDeg;
    double minElevationDeg;
    double maxElevationDeg;
};
RoleRange roleRange(SpeakerRole role, SpeakerLayout layout);
bool speakerAngleOk(SpeakerRole role, SpeakerLayout layout, double azimuthDeg, double elevationDeg);

// A speaker at the screen wall behind the image: y at most 0.05 m and (x, z) within the image
// widened by 0.05 m on every side. An ordinary screen muffles it; an acoustically transparent
// one does not.
inline constexpr double kBehindImageM = 0.05;
bool behindImage(const ScreenGeometry& image, const Point3& speaker);

// A seated head, for the sound passing it: a ball of this radius whose centre is this far
// below the head's top. A line from a speaker to an ear closer than this to another person's
// head centre goes through that head.
inline constexpr double kHeadRadiusM = 0.10;
Point3 headCentre(const Plan& plan, int row, int seat);

// The shortest distance from p to the segment from a to b.
double distanceToSegment(const Point3& p, const Point3& a, const Point3& b);
// The segment from a speaker to an ear, measured against many heads (every seat's against
// every other seat's, so the checks are inline and most heads are ruled out by a box).
class SoundPath {
public:
    SoundPath(const Point3& speaker, const Point3& ear);
    double distanceTo(const Point3& p) const;
    // Whether any head centred y from the screen and z up can come within reach, whatever its
    // x: false rules out a whole row.
    bool mayReach(double y, double z) const
    {
        return y >= m_low.y && y <= m_high.y && z >= m_low.z && z <= m_high.z;
    }
    // distanceTo(p) < kHeadRadiusM, with the square root taken only near the boundary.
    bool passesThroughHead(const Point3& centre) const;

private:
    Point3 m_a;
    Point3 m_d;
    double m_length2 = 0;
    // The segment's box grown by a little more than a head's radius: a head centre outside it
    // is too far away, whatever the rounding.
    Point3 m_low;
    Point3 m_high;
    double squaredDistanceTo(const Point3& p) const;
};

inline double SoundPath::squaredDistanceTo(const Point3& p) const
{
    const double vx = p.x - m_a.x, vy = p.y - m_a.y, vz = p.z - m_a.z;
    double t = 0;
    if (m_length2 > 0)
        t = std::clamp((vx * m_d.x + vy * m_d.y + vz * m_d.z) / m_length2, 0.0, 1.0);
    const double dx = p.x - (m_a.x + t * m_d.x);
    const double dy = p.y - (m_a.y + t * m_d.y);
    const double dz = p.z - (m_a.z + t * m_d.z);
    return dx * dx + dy * dy + dz * dz;
}

inline bool SoundPath::passesThroughHead(const Point3& centre) const
{
    if (centre.x < m_low.x || centre.x > m_high.x || !mayReach(centre.y, centre.z))
        return false;
    // Far from the boundary the square is enough; near it the distance itself decides, so
    // that exactly the radius away is clear however the square rounds.
    const double squared = squaredDistanceTo(centre);
    if (squared >= 1.01 * kHeadRadiusM * kHeadRadiusM)
        return false;
    return std::sqrt(squared) < kHeadRadiusM;
}

// A closed interval of numbers.
struct Span {
    double low = 0;
    double high = 0;
    bool operator==(const Span&) const = default;
};

// The eye distances from the screen, within the room (0 < y <= L), at which every seat of a row
// sees the screen fill minDeg to maxDeg (0 < minDeg < maxDeg < 90; no maxDeg: at least minDeg);
// ascending, none when no distance does. A span from 0 takes any distance up to its high end.
std::vector<Span> eyeDistancesFilling(const Plan& plan, double minDeg, std::optional<double> maxDeg);
// The THX band, 36 to 45 degrees.
std::vector<Span> thxEyeDistances(const Plan& plan);
// The lens heights, within (0, H], whose lens shift the lens allows; nothing when none is.
std::optional<Span> lensHeightsInRange(const Plan& plan);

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
