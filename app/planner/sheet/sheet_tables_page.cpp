// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 2: the tape-measure positions of everything to mount, and each speaker's aim.
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/text_format.h"

#include <algorithm>

namespace cinequill::planner::sheet {

// Draws the title 40 points down at the left margin, bold at 14 points, with "page n of
// kPageCount" at the right margin and a rule at 46 points; callers start their own text below that
// rule.
void pageHeader(cairo_t* cr, PageSize page, int number, const std::string& title)
{
    setColour(cr, kInk);
    text(cr, kMargin, 40, "Mounting sheet · " + title, 14, Align::Left, true);
    text(cr, page.width - kMargin, 40, "page " + std::to_string(number) + " of " + std::to_string(kPageCount), 8, Align::Right);
    line(cr, kMargin, 46, page.width - kMargin, 46, 0.8, kInk);
}

void positionsPage(cairo_t* cr, const Plan& plan, const SheetOptions& options, PageSize page)
{
    pageHeader(cr, page, 2, "Tape-measure positions");
    const Point3 mlp = mainListeningPosition(plan);
    const LengthUnit unit = options.units;
    setColour(cr, kInk);
    double y = 64;
    const double size = 8;
    // Each entry is drawn as one line, 12 points below the last, so a long sentence is split
    // across several entries; the fourth entry is built from the plan's main listening position in
    // the chosen unit.
    for (const std::string& note : {
             std::string("Each point is measured from the screen wall (the screen's surface), from the left wall (as seen "
                         "from the seats)"),
             std::string("and up from the room's floor. A row's front edge is the step of its riser, half a row pitch in "
                         "front of its eyes;"),
             std::string("its height from the floor is the riser's height."),
             "Speakers aim at the main listening position: " + formatLength(mlp.y, unit) + " from the screen wall, " +
                 formatLength(mlp.x, unit) + " from the left wall, " + formatLength(mlp.z, unit) + " up.",
             std::string("Yaw 0° faces the back wall, + turns toward the right wall; tilt + points up."),
             std::string("A reflection is where the sound of a front speaker bounces off a side wall or the ceiling "
                         "toward the main"),
             std::string("listening position: the place for an absorber."),
         }) {
        text(cr, kMargin, y, note, size);
        y += 12;
    }
    // An extra 12 points of space separates the notes from the table.
    y += 12;

    const std::vector<MountingPosition> positions = mountingPositions(plan);
    // The item column as wide as its longest name.
    double itemWidth = textWidth(cr, "Item", size, true);
    for (const auto& m : positions)
        itemWidth = std::max(itemWidth, textWidth(cr, m.item, 9, true));
    // The value columns begin 12 points past the widest name; the length columns are 85 points
    // apart and the angle columns 80 and 50 after them.
    const double first = kMargin + itemWidth + 12;
    const double columns[] = {kMargin, first, first + 85, first + 170, first + 250, first + 300};
    const char* headings[] = {"", "from screen wall", "from left wall", "from floor", "yaw", "tilt"};
    // Each heading is right-aligned where its values will be: 80 points into the three length
    // columns and 50 into the yaw and tilt columns; column 0 is skipped here because "Item" is
    // left-aligned.
    for (int i = 1; i < 6; ++i)
        text(cr, columns[i] + (i < 4 ? 80 : 50), y, headings[i], size, Align::Right, true);
    text(cr, columns[0], y, "Item", size, Align::Left, true);
    y += 4;
    line(cr, kMargin, y, page.width - kMargin, y, 0.6, kInk);
    y += 13;
    int index = 0;
    for (const auto& m : positions) {
        // Every second row (index 1, 3, …) gets a light grey band 13 points tall, reaching 9.5
        // points above the text baseline, drawn before the row's text.
        if (index++ % 2 == 1)
            rectangle(cr, kMargin, y - 9.5, page.width - 2 * kMargin, 13, {0.94, 0.94, 0.94});
        setColour(cr, kInk);
        text(cr, columns[0], y, m.item, 9, Align::Left, true);
        text(cr, columns[1] + 80, y, formatLength(m.fromScreenWallM, unit), 9, Align::Right);
        text(cr, columns[2] + 80, y, formatLength(m.fromLeftWallM, unit), 9, Align::Right);
        text(cr, columns[3] + 80, y, formatLength(m.fromFloorM, unit), 9, Align::Right);
        // Yaw and tilt are optional; an item without them leaves those cells blank.
        if (m.yawDeg)
            text(cr, columns[4] + 50, y, formatAngle(*m.yawDeg), 9, Align::Right);
        if (m.tiltDeg)
            text(cr, columns[5] + 50, y, formatAngle(*m.tiltDeg), 9, Align::Right);
        y += 13;
    }
}

}  // namespace cinequill::planner::sheet
