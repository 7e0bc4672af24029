// SPDX-License-Identifier: GPL-3.0-or-later
// The plan's refusals as the panel words them: the field the person touched by its label, the
// field at fault named where the reason does not say it, and every length in the panel's unit,
// rounded as the panel rounds.
#include "planner_panel/plan_messages.h"

#include "planner/plan.h"

#include <gtest/gtest.h>

namespace cinequill {
namespace {

TEST(PlanMessages, RefusalsInTheWordsAndUnitsOfThePanel)
{
    planner::Plan plan;
    plan.speakers = planner::recommendedLayout(plan);
    struct Case {
        const char* refusal;
        const char* touched;
        DisplayUnit unit;
        const char* text;
    };
    const Case cases[] = {
        // Touched one field, refused for another whose reason says what it is about.
        {"seating.rowPitchM: row 4's eyes (9.1476 m from the screen) are not inside the room (7.4 m long)", "Rows",
         DisplayUnit::FeetInches, "Rows: row 4's eyes (30' 0\" from the screen) are not inside the room (24' 3.5\" long)"},
        {"seating.rowPitchM: row 4's eyes (9.1476 m from the screen) are not inside the room (7.4 m long)", "Rows",
         DisplayUnit::Metres, "Rows: row 4's eyes (9.15 m from the screen) are not inside the room (7.40 m long)"},
        // A bare "must" names the field it is about.
        {"seating.primaryRow: must be 1 to 1, not 2", "Rows", DisplayUnit::Metres,
         "Rows: Main listening row must be 1 to 1, not 2"},
        // The field's own reason; a length without its unit is still a length.
        {"seating.risersM[1]: must not be negative, not -0.1", "Row 2 riser", DisplayUnit::Metres,
         "Row 2 riser: must not be negative, not -0.10 m"},
        {"seating.risersM[1]: must not be negative, not -0.1", "Row 2 riser", DisplayUnit::FeetInches,
         "Row 2 riser: must not be negative, not -4\""},
        // A list entry by its place: the fourth speaker of the layout is SL.
        {"speakers[3].xM: 7.2 is outside the room (0 to 6.2)", "SL from left wall", DisplayUnit::Metres,
         "SL from left wall: 7.20 m is outside the room (0.00 m to 6.20 m)"},
        // Counts and ratios stay as they are.
        {"screen.aspect: must be 1 to 3, not 3.5", "Aspect ratio", DisplayUnit::FeetInches, "Aspect ratio: must be 1 to 3, not 3.5"},
        // Nobody touched anything (a file): the field at fault names itself.
        {"screen.bottomM: the screen's top (3.2 m) is above the ceiling (3 m)", "", DisplayUnit::Metres,
         "Screen bottom above floor: the screen's top (3.20 m) is above the ceiling (3.00 m)"},
        // A subwoofer by its place in the list, even the default one the plan does not list;
        // its gain is no length.
        {"subwoofers[0].gainDb: must be -30 to 12, not 20", "", DisplayUnit::Metres,
         "Subwoofer 1 gain: must be -30 to 12, not 20"},
        {"subwoofers[0].yM: 8 is outside the room (0 to 7.4)", "Subwoofer 1 from screen wall", DisplayUnit::FeetInches,
         "Subwoofer 1 from screen wall: 26' 3\" is outside the room (0\" to 24' 3.5\")"},
        // A key no field has (the polarity is a switch) is shown as it is.
        {"subwoofers[0].polarity: must be 1 or -1, not 0", "", DisplayUnit::Metres,
         "subwoofers[0].polarity: must be 1 or -1, not 0"},
        {"not a refusal of the usual form", "Rows", DisplayUnit::Metres, "Rows: not a refusal of the usual form"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describeRefusal(plan, QString::fromUtf8(c.refusal), QString::fromUtf8(c.touched), c.unit).toStdString(),
                  c.text)
            << c.refusal;
    }
}

TEST(PlanMessages, OnlyLengthsAreConverted)
{
    struct Case {
        const char* text;
        bool bareLengths;
        const char* converted;
    };
    const Case cases[] = {
        {"7.4 m long, 12 mm thick, 3 ms late", false, "24' 3.5\" long, 12 mm thick, 3 ms late"},
        {"row 3's eyes (4 m)", true, "row 3's eyes (13' 1.5\")"},
        {"not 0.3048", true, "not 1' 0\""},
        {"not 0.3048", false, "not 0.3048"},
        {"35°, 60 %, 2500 lm", true, "35°, 60 %, 2500 lm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lengthsInUnit(QString::fromUtf8(c.text), DisplayUnit::FeetInches, c.bareLengths).toStdString(), c.converted)
            << c.text;
}

}  // namespace
}  // namespace cinequill
