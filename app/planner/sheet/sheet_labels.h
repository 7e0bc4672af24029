// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where the labels of a drawing go. Each label is tried at a list of places around what it
// names (right of it, left, above, below, the corners, then the same farther out) and put at
// the first place that stays inside the drawing's area and overlaps neither a label placed
// before nor a mark the drawing registered (a speaker, a wall, a seat). A label that had to go
// far from its mark gets a thin leader line back to it. When no place is free the label goes
// where it overlaps least, so it is always drawn.
//
//   LabelPlacer labels(roomInterior);
//   labels.addObstacle(speakerBox);
//   labels.placeAround(cr, speakerBox, "FL", {6.5, true, kSpeaker});
#pragma once

#include "planner/sheet/sheet_draw.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace cinequill::planner::sheet {

struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
    // Overlap area with another box (0 when they only touch).
    double overlap(const Box& other) const;
    bool inside(const Box& area) const;
    Box grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
    static Box around(double x, double y, double halfSize) { return {x - halfSize, y - halfSize, x + halfSize, y + halfSize}; }
};

struct LabelStyle {
    double size = 7;
    bool bold = false;
    Colour colour = kInk;
    // A white band under the text, for labels that sit on lines.
    bool band = false;
    // Reading upward, along a vertical line.
    bool rotated = false;
};

enum class Side { Right, Left, Above, Below, AboveRight, BelowRight, AboveLeft, BelowLeft };

// A point a label may be centred on.
struct Spot {
    double x;
    double y;
};

class LabelPlacer {
public:
    explicit LabelPlacer(Box area) : m_area(area) {}

    // Something drawn that no label may cover.
    void addObstacle(const Box& box) { m_obstacles.push_back(box); }

    // Places a label beside the box of its mark, trying the sides in the order given (all
    // eight when none are), first close by, then farther out with a leader line. Returns the
    // text's box.
    Box placeAround(cairo_t* cr, const Box& mark, const std::string& label, const LabelStyle& style,
                    const std::vector<Side>& sides = {});
    // Places a label centred on the first free one of the given spots, or the least crowded
    // one; no leader. Within area when one is given (labels outside a room's walls), else the
    // placer's; ignoring the obstacle `own` (the line a dimension's label belongs on).
    Box placeAt(cairo_t* cr, const std::vector<Spot>& spots, const std::string& label, const LabelStyle& style,
                const Box* area = nullptr, const Box* own = nullptr);

    const std::vector<Box>& placed() const { return m_placed; }

private:
    struct Candidate {
        Box box;
        bool leader;
    };
    // The first free candidate, else the one overlapping least.
    const Candidate& choose(const std::vector<Candidate>& candidates, const Box& area, const Box* own) const;
    Box draw(cairo_t* cr, const Candidate& chosen, const Box& mark, const std::string& label, const LabelStyle& style);

    Box m_area;
    std::vector<Box> m_obstacles;
    std::vector<Box> m_placed;
};

// A dimension line between two page points with arrow ends and its length, in the sheet's
// units, on a white band (along the line when it is vertical): at the line's middle, else slid
// along it, else beside it; inside area. The lines of a view's dimensions are obstacles to every
// label but their own: register them all first with dimensionBox.
void dimension(cairo_t* cr, LabelPlacer& labels, const Box& area, double x1, double y1, double x2, double y2,
               double metres, LengthUnit unit);
Box dimensionBox(double x1, double y1, double x2, double y2);

}  // namespace cinequill::planner::sheet
