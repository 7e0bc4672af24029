// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/positions.h"

#include "planner/geometry.h"
#include "planner/report.h"
#include "planner/text_format.h"

#include <cmath>
#include <cstdlib>

namespace cinequill::planner {

namespace {

// Exact by definition of the inch; eighthsOfAnInch divides by it to turn metres into inches.
constexpr double kMetresPerInch = 0.0254;

// Maps plan coordinates onto tape-measure distances: y becomes the distance from the screen wall,
// x from the left wall, z from the floor. Yaw and tilt stay empty, and the CSV writes them as
// blank cells.
MountingPosition at(std::string item, const Point3& p)
{
    MountingPosition m;
    m.item = std::move(item);
    m.fromScreenWallM = p.y;
    m.fromLeftWallM = p.x;
    m.fromFloorM = p.z;
    return m;
}

// Quotes a cell only when it holds a comma, a double quote or a newline, doubling each quote
// inside, so a"b becomes "a""b".
std::string csvCell(const std::string& text)
{
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The output order is screen, lens, row edges, speakers, reflection points, then subwoofers, and
// mountingPositionsCsv writes the rows in that same order.
std::vector<MountingPosition> mountingPositions(const Plan& plan)
{
    const ScreenGeometry screen = screenGeometry(plan);
    const auto& s = plan.seating;
    std::vector<MountingPosition> out;
    out.push_back(at("Screen bottom edge", {screen.centreXM, 0, screen.bottomM}));
    out.push_back(at("Screen centre", {screen.centreXM, 0, screen.bottomM + screen.heightM / 2}));
    out.push_back(at("Projector lens", lensPosition(plan)));
    // Left end of a row centred across the room: a 4 m wide room with 3 seats of 0.6 m gives 2 -
    // 0.9 = 1.1 m.
    const double rowLeft = plan.room.widthM / 2 - s.seatsPerRow * s.seatWidthM / 2;
    for (int r = 1; r <= s.rows; ++r)
        out.push_back(at("Row " + std::to_string(r) + " front edge",
                         {rowLeft, rowEyeDistance(plan, r) - s.rowPitchM / 2, rowRiser(plan, r)}));
    const Point3 mlp = mainListeningPosition(plan);
    // Fetched once and also handed to firstReflections, so the reflection points belong to exactly
    // the speakers listed above them.
    const std::vector<PlanSpeaker> speakers = effectiveSpeakers(plan);
    for (const auto& speaker : speakers) {
        MountingPosition m = at(std::string(roleName(speaker.role)), {speaker.xM, speaker.yM, speaker.zM});
        const double dx = mlp.x - speaker.xM;
        const double dy = mlp.y - speaker.yM;
        const double dz = mlp.z - speaker.zM;
        // atan2(dx, dy) measures from the +y axis toward +x, from the speaker to the listener: a
        // listener straight along +y gives 0, one straight along +x gives 90.
        double yaw = degrees(std::atan2(dx, dy));
        // A result that converts to exactly -180 is folded to 180, keeping yaw in (-180, 180].
        if (yaw == -180)
            yaw = 180;
        m.yawDeg = yaw;
        // Measured against the horizontal distance, so a speaker above the listener (dz < 0) gets
        // a negative tilt, aiming down.
        m.tiltDeg = degrees(std::atan2(dz, std::sqrt(dx * dx + dy * dy)));
        out.push_back(std::move(m));
    }
    for (const auto& r : firstReflections(plan, speakers)) {
        // Any surface other than the two side walls is labelled as the ceiling.
        const char* surface = r.surface == Surface::LeftWall    ? ", left wall"
                              : r.surface == Surface::RightWall ? ", right wall"
                                                                : ", ceiling";
        std::string item(roleName(r.role));
        item += " reflection";
        item += surface;
        out.push_back(at(std::move(item), r.point));
    }
    const auto subwoofers = effectiveSubwoofers(plan);
    for (std::size_t i = 0; i < subwoofers.size(); ++i)
        out.push_back(at(subwoofers.size() == 1 ? "Subwoofer" : "Subwoofer " + std::to_string(i + 1),
                         {subwoofers[i].xM, subwoofers[i].yM, subwoofers[i].zM}));
    return out;
}

namespace {

// A length in eighths of an inch, the marks of a tape measure; nothing beyond any tape measure
// (and beyond what counts in eighths of an inch exactly).
std::optional<long long> eighthsOfAnInch(double metres)
{
    // Non-finite lengths have no tape mark, and the 1e9 m bound keeps the count of eighths well
    // inside what a double holds exactly and llround can return.
    if (!std::isfinite(metres) || std::abs(metres) > 1e9)
        return std::nullopt;
    // Rounded to the nearest eighth, halves away from zero: 1 m is 314.96 eighths, so 315.
    return std::llround(metres / kMetresPerInch * 8);
}

// " 3/8" of a count of eighths, or nothing for a whole inch.
void appendFraction(std::string& out, long long eighths)
{
    // The remainder is taken on the magnitude, so a negative length gives the same fraction as a
    // positive one; the caller writes the sign.
    long long numerator = std::llabs(eighths) % 8;
    long long denominator = 8;
    if (numerator == 0)
        return;
    // Reduces the fraction: 6 eighths becomes 3/4 and 4 becomes 1/2, while an odd numerator stays
    // in eighths.
    while (numerator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    out += ' ';
    out += std::to_string(numerator);
    out += '/';
    out += std::to_string(denominator);
}

}  // namespace

std::string formatLength(double metres, LengthUnit unit)
{
    if (unit == LengthUnit::Metres)
        return fixed(metres, 3) + " m";
    const auto eighths = eighthsOfAnInch(metres);
    // A length with no tape mark shows as a dash.
    if (!eighths)
        return "–";
    // Feet, inches and eighths of an inch.
    const long long magnitude = std::llabs(*eighths);
    // Appended piece by piece: g++ 12 at -O3 misreads "literal" + std::string&& as an
    // overlapping copy.
    std::string out = *eighths < 0 ? "-" : "";
    // There are 96 eighths to a foot and 8 to an inch: 315 eighths is 3 feet with 27 left over,
    // which is 3 inches and 3/8, written 3' 3 3/8".
    out += std::to_string(magnitude / 96);
    out += "' ";
    out += std::to_string(magnitude % 96 / 8);
    appendFraction(out, *eighths);
    out += '"';
    return out;
}

std::string formatClearance(double metres, LengthUnit unit)
{
    if (unit == LengthUnit::Metres)
        return signedFixed(metres, 3);
    const auto eighths = eighthsOfAnInch(metres);
    if (!eighths)
        return "–";
    // Zero eighths gets no sign, so a clearance that rounds to nothing reads 0".
    std::string out = *eighths < 0 ? "-" : *eighths > 0 ? "+" : "";
    // Inches only, with no feet: -0.057 m is -17.95 eighths, rounded to -18 and written -2 1/4".
    out += std::to_string(std::llabs(*eighths) / 8);
    appendFraction(out, *eighths);
    out += '"';
    return out;
}

std::string formatAngle(double degrees)
{
    return signedFixed(degrees, 1) + "°";
}

std::string mountingPositionsCsv(const Plan& plan, LengthUnit unit)
{
    std::string out = "item,from screen wall,from left wall,from floor,yaw,tilt\n";
    for (const auto& m : mountingPositions(plan)) {
        out += csvCell(m.item) + "," + csvCell(formatLength(m.fromScreenWallM, unit)) + "," +
               csvCell(formatLength(m.fromLeftWallM, unit)) + "," + csvCell(formatLength(m.fromFloorM, unit)) + ",";
        // Only speakers carry an aim; every other item leaves its last two cells empty.
        out += (m.yawDeg ? formatAngle(*m.yawDeg) : std::string()) + ",";
        out += (m.tiltDeg ? formatAngle(*m.tiltDeg) : std::string()) + "\n";
    }
    return out;
}

}  // namespace cinequill::planner
