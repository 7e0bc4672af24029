// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/sheet/sheet_labels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace cinequill::planner::sheet {

namespace {

// Of the sheet's font, above and below the baseline, as parts of its size (capitals and the
// descenders of "g" and "y").
constexpr double kAscent = 0.76;
constexpr double kDescent = 0.24;
// How far from its mark a label is tried, in points; from the third ring on it gets a leader.
constexpr double kRings[] = {2, 9, 17, 28, 42, 60};
// Rings 0 and 1 (2 and 9 points out) get no leader; ring index 2, the 17-point ring, and each ring
// after it set Candidate::leader in placeAround.
constexpr int kFirstLeaderRing = 2;
// Overlaps smaller than this (points²) are hairline touches, not collisions.
constexpr double kTouch = 0.05;

// Used by draw to find the point of a box nearest another point: each coordinate clamped into the
// box's span on its axis.
double clampTo(double v, double low, double high)
{
    return std::max(low, std::min(v, high));
}

// The box of a label of width w centred on (x, y).
Box centredBox(double x, double y, double w, const LabelStyle& style)
{
    // Ascent plus descent is 1.0, so the box is as tall as the size (7 points at size 7); a
    // rotated label swaps the extents so its width runs down the page.
    const double h = (kAscent + kDescent) * style.size;
    return style.rotated ? Box{x - h / 2, y - w / 2, x + h / 2, y + w / 2} : Box{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
}

}  // namespace

// Intersection area is the overlap along x times the overlap along y; boxes sharing only an edge,
// such as [0,10] and [10,20], give w = 0 and count as 0.
double Box::overlap(const Box& other) const
{
    const double w = std::min(right, other.right) - std::max(left, other.left);
    const double h = std::min(bottom, other.bottom) - std::max(top, other.top);
    return w > 0 && h > 0 ? w * h : 0;
}

bool Box::inside(const Box& area) const
{
    // Edges may coincide with the area's, so a box exactly the area's size counts as inside.
    return left >= area.left && right <= area.right && top >= area.top && bottom <= area.bottom;
}

Box LabelPlacer::placeAround(cairo_t* cr, const Box& mark, const std::string& label, const LabelStyle& style,
                             const std::vector<Side>& sides)
{
    static constexpr Side kAll[] = {Side::Right,      Side::Left,      Side::Above,     Side::Below,
                                    Side::AboveRight, Side::BelowRight, Side::AboveLeft, Side::BelowLeft};
    // An empty list means all eight sides, the straight ones before the corners.
    const std::vector<Side> order = sides.empty() ? std::vector<Side>(std::begin(kAll), std::end(kAll)) : sides;
    const double w = textWidth(cr, label, style.size, style.bold);
    const double h = (kAscent + kDescent) * style.size;
    std::vector<Candidate> candidates;
    // Candidates are listed ring by ring, each ring trying every side in order, so choose, which
    // takes the first free one, prefers any side close by over the first side farther out.
    for (int ring = 0; ring < static_cast<int>(std::size(kRings)); ++ring) {
        const double d = kRings[ring];
        // Corners move d·0.7 along both axes, about d along the diagonal; at the 9-point ring that
        // is 6.3 points out on each axis.
        const double corner = d * 0.7;
        for (const Side side : order) {
            double left = 0, top = 0;
            switch (side) {
            case Side::Right:
                left = mark.right + d, top = mark.centreY() - h / 2;
                break;
            case Side::Left:
                // Left and Above also subtract the label's own width or height, so the gap d lies
                // between the facing edges.
                left = mark.left - d - w, top = mark.centreY() - h / 2;
                break;
            case Side::Above:
                left = mark.centreX() - w / 2, top = mark.top - d - h;
                break;
            case Side::Below:
                left = mark.centreX() - w / 2, top = mark.bottom + d;
                break;
            case Side::AboveRight:
                left = mark.right + corner, top = mark.top - corner - h;
                break;
            case Side::BelowRight:
                left = mark.right + corner, top = mark.bottom + corner;
                break;
            case Side::AboveLeft:
                left = mark.left - corner - w, top = mark.top - corner - h;
                break;
            case Side::BelowLeft:
                left = mark.left - corner - w, top = mark.bottom + corner;
                break;
            }
            // With six rings and eight sides a mark gets 48 candidates.
            candidates.push_back({{left, top, left + w, top + h}, ring >= kFirstLeaderRing});
        }
    }
    // Always the placer's own area and no ignored obstacle; draw then draws, records and returns
    // the chosen box.
    return draw(cr, choose(candidates, m_area, nullptr), mark, label, style);
}

Box LabelPlacer::placeAt(cairo_t* cr, const std::vector<Spot>& spots, const std::string& label, const LabelStyle& style,
                         const Box* area, const Box* own)
{
    const double w = textWidth(cr, label, style.size, style.bold);
    std::vector<Candidate> candidates;
    for (const Spot& spot : spots)
        candidates.push_back({centredBox(spot.x, spot.y, w, style), false});
    // choose reads the first candidate, so with no spots nothing is drawn and an all-zero box
    // comes back.
    if (candidates.empty())
        return {};
    // No candidate here has a leader, so draw never reads the empty mark box.
    return draw(cr, choose(candidates, area ? *area : m_area, own), {}, label, style);
}

const LabelPlacer::Candidate& LabelPlacer::choose(const std::vector<Candidate>& candidates, const Box& area,
                                                  const Box* own) const
{
    // Starts at the first candidate so a result exists even when none scores below infinity;
    // candidates must not be empty.
    const Candidate* best = &candidates.front();
    double bestScore = std::numeric_limits<double>::infinity();
    for (const auto& c : candidates) {
        double crowding = 0;
        for (const auto& o : m_obstacles) {
            // The obstacle equal in all four edges to own is skipped, so a dimension's label may
            // lie on its own line; the comparison is exact, so both boxes must come from
            // dimensionBox with the same points.
            if (!own || o.left != own->left || o.top != own->top || o.right != own->right || o.bottom != own->bottom)
                crowding += c.box.overlap(o);
        }
        // Labels already drawn count too, so the order of placement decides who gets the nearest
        // places.
        for (const auto& p : m_placed)
            crowding += c.box.overlap(p);
        const bool inArea = c.box.inside(area);
        // The first candidate inside the area with less than kTouch of overlap wins, whatever
        // follows it.
        if (inArea && crowding < kTouch)
            return c;
        // Leaving the area is worse than any overlap inside it.
        const double score = crowding + (inArea ? 0 : 1e6 + (c.box.width() * c.box.height() - c.box.overlap(area)));
        // Strict less-than keeps the earlier candidate on a tie. Example: a 20×7 box half outside
        // scores crowding + 1e6 + 70, so any box inside beats it, and among boxes outside the one
        // with less area outside wins.
        if (score < bestScore) {
            bestScore = score;
            best = &c;
        }
    }
    return *best;
}

Box LabelPlacer::draw(cairo_t* cr, const Candidate& chosen, const Box& mark, const std::string& label, const LabelStyle& style)
{
    const Box& box = chosen.box;
    if (chosen.leader) {
        // From the mark's edge to the nearest point of the text's box.
        const double fromX = clampTo(box.centreX(), mark.left, mark.right);
        const double fromY = clampTo(box.centreY(), mark.top, mark.bottom);
        // From the mark point nearest the box's centre to the box point nearest that. Example:
        // mark [0,6]×[0,6], box [23,40]×[-1,6]: from (6, 2.5) to (23, 2.5), a level leader.
        line(cr, fromX, fromY, clampTo(fromX, box.left, box.right), clampTo(fromY, box.top, box.bottom), 0.4, kGrey);
    }
    // The band reaches 1 point past the box on each side and is drawn before the text.
    if (style.band)
        rectangle(cr, box.left - 1, box.top - 1, box.width() + 2, box.height() + 2, {1, 1, 1});
    setColour(cr, style.colour);
    // The baseline lies kDescent of the size above the box's lower edge, along the text.
    const double drop = ((kAscent + kDescent) / 2 - kDescent) * style.size;
    // drop is 0.26 of the size, 1.82 points at size 7, from the box's centre down to the baseline.
    if (style.rotated) {
        cairo_save(cr);
        // After the −90° turn the text's downward direction points to page +x, so drop is added to
        // x before rotating; save and restore keep the transform from reaching later drawing.
        cairo_translate(cr, box.centreX() + drop, box.centreY());
        cairo_rotate(cr, -std::numbers::pi / 2);
        text(cr, 0, 0, label, style.size, Align::Centre, style.bold);
        cairo_restore(cr);
    } else {
        text(cr, box.centreX(), box.centreY() + drop, label, style.size, Align::Centre, style.bold);
    }
    // Recorded so later labels treat this one as an obstacle.
    m_placed.push_back(box);
    return box;
}

// The same function must build the box registered as an obstacle and the one passed as own, since
// choose matches them exactly.
Box dimensionBox(double x1, double y1, double x2, double y2)
{
    // The line and its arrow heads.
    return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}.grown(2);
}

void dimension(cairo_t* cr, LabelPlacer& labels, const Box& area, double x1, double y1, double x2, double y2,
               double metres, LengthUnit unit)
{
    dimensionLine(cr, x1, y1, x2, y2);
    const std::string label = formatLength(metres, unit);
    // The longer extent decides; an exactly diagonal line counts as horizontal.
    const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
    const LabelStyle style{7, false, kInk, true, vertical};
    // On the line only between the arrow heads.
    const double length = std::hypot(x2 - x1, y2 - y1);
    // The width runs along the line whether or not the label is rotated.
    const double w = textWidth(cr, label, style.size);
    std::vector<Spot> spots;
    // From the middle outward, a spot is kept only when the label clears both ends by 5 points.
    // Example: length 100, w 30: t=0.2 spans 5..35 and is kept; t=0.1 spans −5..25 and is dropped.
    for (const double t : {0.5, 0.35, 0.65, 0.2, 0.8, 0.1, 0.9}) {
        if (t * length - w / 2 >= 5 && t * length + w / 2 <= length - 5)
            spots.push_back({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
    }
    // Beside the line when nothing on it is free (a line shorter than its label).
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Beside spots lie 6 points across the line from its midpoint and come last, so spots on the
    // line are tried first.
    if (vertical)
        spots.insert(spots.end(), {{mx + 6, my}, {mx - 6, my}});
    else
        spots.insert(spots.end(), {{mx, my - 6}, {mx, my + 6}});
    const Box own = dimensionBox(x1, y1, x2, y2);
    // Placed within the given area, not the placer's own, ignoring only this line's box.
    labels.placeAt(cr, spots, label, style, &area, &own);
}

}  // namespace cinequill::planner::sheet
