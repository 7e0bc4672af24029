// SPDX-License-Identifier: GPL-3.0-or-later
//
// Page 4: the bass at every seat. Every seat's level from 20 to 200 Hz with the plan's
// subwoofers (the main listening position in bold, the 20 to 80 Hz band of the figures shaded,
// the room's axial modes marked on the frequency axis), the model's limits under it, the four
// figures, and the same figures for the standard placements and the suggested ones.
#include "planner/bass.h"
#include "planner/bass_plot.h"
#include "planner/bass_text.h"
#include "planner/sheet/sheet_draw.h"
#include "planner/sheet/sheet_pages.h"
#include "planner/text_format.h"

#include <string>

namespace cinequill::planner::sheet {

namespace {

// Seat lines in turn; the main listening position is black.
constexpr Colour kSeatColours[] = {{0.18, 0.42, 0.82}, {0.85, 0.33, 0.10}, {0.10, 0.55, 0.20}, {0.60, 0.20, 0.65},
                                   {0.80, 0.62, 0.00}, {0.00, 0.60, 0.65}, {0.85, 0.12, 0.40}, {0.45, 0.35, 0.20}};
constexpr Colour kBand{0.93, 0.95, 1.0};

// Gives "R2 S3" from the seat's row and seat numbers, the same form the checks page uses for its
// seat column.
std::string seatName(const BassSeatLevels& seat)
{
    return "R" + std::to_string(seat.row) + " S" + std::to_string(seat.seat);
}

// Every figure on this page goes through here, so all dB values share two decimals and the " dB"
// suffix, as in "3.46 dB".
std::string db(double value)
{
    return fixed(value, 2) + " dB";
}

// Lists each subwoofer as screen-wall / left-wall / floor distance (yM, xM, zM), in the order the
// caption in figuresTable names them, with subwoofers joined by "; ". An empty list gives an empty
// string.
std::string positionsText(const std::vector<PlanSubwoofer>& subs, LengthUnit unit)
{
    std::string out;
    for (const auto& s : subs) {
        if (!out.empty())
            out += "; ";
        out += formatLength(s.yM, unit) + " / " + formatLength(s.xM, unit) + " / " + formatLength(s.zM, unit);
    }
    return out;
}

// Draws one polyline through levels[k] at bass.frequenciesHz[k], so levels must be no longer than
// frequenciesHz. The level fraction is subtracted from 1 because page y grows downward, putting
// louder levels higher. With empty levels nothing is moved to and the stroke draws nothing.
void levelsLine(cairo_t* cr, const BassReport& bass, const std::vector<double>& levels, const BassAxes& axes,
                double left, double top, double width, double height, double lineWidth, Colour colour)
{
    setColour(cr, colour);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double x = left + axes.fraction(bass.frequenciesHz[k]) * width;
        const double y = top + (1 - axes.levelFraction(levels[k])) * height;
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
}

// Draws the 210 pt-tall level plot, keeping 34 pt on the left for the dB labels. It returns the
// baseline of the key's last row so the caller continues below it.
double plot(cairo_t* cr, const Plan& plan, const BassReport& bass, double left, double top, double right)
{
    const double height = 210;
    const double plotLeft = left + 34;
    const double width = right - plotLeft;
    const BassAxes axes = bassAxes(bass);
    const auto fx = [&](double hz) { return plotLeft + axes.fraction(hz) * width; };
    const auto fy = [&](double level) { return top + (1 - axes.levelFraction(level)) * height; };

    // The band is filled first so that the grid, the seat lines and the labels all paint over it.
    rectangle(cr, fx(axes.lowHz), top, fx(axes.bandHighHz) - fx(axes.lowHz), height, kBand);
    // The 1e-9 slack lets the top gridline be drawn even when repeatedly adding stepDb lands a
    // hair above highDb. Only the topmost label, the one after which another step would pass
    // highDb, gets " dB".
    for (double level = axes.lowDb; level <= axes.highDb + 1e-9; level += axes.stepDb) {
        line(cr, plotLeft, fy(level), right, fy(level), 0.3, kLightGrey);
        setColour(cr, kInk);
        text(cr, plotLeft - 4, fy(level) + 2.5, fixed(level, 0) + (level + axes.stepDb > axes.highDb + 1e-9 ? " dB" : ""),
             7, Align::Right);
    }
    for (const double hz : bassFrequencyTicks()) {
        line(cr, fx(hz), top, fx(hz), top + height, 0.3, kLightGrey);
        setColour(cr, kInk);
        // The " Hz" suffix is added only to a tick that equals highHz exactly.
        text(cr, fx(hz), top + height + 10, fixed(hz, 0) + (hz == axes.highHz ? " Hz" : ""), 7, Align::Centre);
    }
    // The seats clipped to the plot: a notch deeper than its floor runs off the bottom.
    cairo_save(cr);
    cairo_rectangle(cr, plotLeft, top, width, height);
    cairo_clip(cr);
    // Seats cycle through the eight colours, so a ninth seat reuses the first colour; the key
    // below uses the same index to match.
    for (std::size_t i = 0; i < bass.seats.size(); ++i)
        levelsLine(cr, bass, bass.seats[i].levelsDb, axes, plotLeft, top, width, height, 0.7,
                   kSeatColours[i % std::size(kSeatColours)]);
    // The main listening position is drawn last and at 2 pt, so it sits on top of every seat line.
    levelsLine(cr, bass, bass.mlpLevelsDb, axes, plotLeft, top, width, height, 2.0, kInk);
    // The clip ends here so the frame's stroke, which straddles the plot edge, and the mode marks
    // are not cut off.
    cairo_restore(cr);
    outline(cr, plotLeft, top, width, height, 0.6, kInk);

    // Axial modes: a mark above the frequency axis, named when there is room for the name.
    double lastLabel = -1e9;
    for (const auto& mode : axialModes(plan.room)) {
        // Modes below lowHz are skipped because fx would place them left of the plot.
        if (mode.frequencyHz < axes.lowHz)
            continue;
        const double x = fx(mode.frequencyHz);
        line(cr, x, top + height - 6, x, top + height, 1.0, kBad);
        // A name is drawn only if it is more than 14 pt right of the last name; every mark is
        // still drawn. For example, marks at x = 100, 110 and 118 get names at 100 and 118, while
        // 110 is left unnamed.
        if (x - lastLabel > 14) {
            setColour(cr, kBad);
            text(cr, x, top + height - 8, mode.name, 5.5, Align::Centre);
            lastLabel = x;
        }
    }
    setColour(cr, kInk);
    text(cr, right, top - 4, "shaded: 20–80 Hz, where the figures are taken · red marks: axial modes", 6.5,
         Align::Right);

    // The key: a short line per seat.
    double y = top + height + 24, x = plotLeft;
    // The loop runs once more than there are seats, and that extra pass is the main listening
    // position's entry. Each entry is 20 pt (a 16 pt swatch plus a 4 pt gap) plus the name plus 10
    // pt, and an entry that would pass right starts a new row 10 pt lower.
    for (std::size_t i = 0; i <= bass.seats.size(); ++i) {
        const bool mlp = i == bass.seats.size();
        const std::string name = mlp ? "main listening position" : seatName(bass.seats[i]);
        const double entry = 20 + textWidth(cr, name, 7) + 10;
        if (x + entry > right) {
            x = plotLeft;
            y += 10;
        }
        line(cr, x, y - 2.5, x + 16, y - 2.5, mlp ? 2.0 : 1.0, mlp ? kInk : kSeatColours[i % std::size(kSeatColours)]);
        setColour(cr, kInk);
        text(cr, x + 20, y, name, 7, Align::Left, mlp);
        x += entry;
    }
    return y;
}

// Draws a header row, a rule, then one row per placement, and returns y below the last row. In
// suggestions mode each row is labelled by its subwoofer count, the MLP deviation column is
// dropped, and a positions line is added. Figures are right-aligned 40 pt past each fixed column
// start.
double figuresTable(cairo_t* cr, const std::vector<BassPlacement>& rows, bool suggestions, LengthUnit unit, double y,
                    double right)
{
    const double size = 7.5;
    const double columns[] = {kMargin, kMargin + 160, kMargin + 220, kMargin + 290, kMargin + 370};
    setColour(cr, kInk);
    text(cr, columns[0], y, suggestions ? "Suggested" : "Standard placement", size, Align::Left, true);
    text(cr, columns[1] + 40, y, "spread", size, Align::Right, true);
    text(cr, columns[2] + 40, y, "max − min", size, Align::Right, true);
    text(cr, columns[3] + 40, y, "mean level", size, Align::Right, true);
    if (!suggestions)
        text(cr, columns[4] + 40, y, "MLP deviation", size, Align::Right, true);
    // The rule sits 3 pt under the header baseline, and the first row 10 pt below the rule.
    y += 3;
    line(cr, kMargin, y, right, y, 0.5, kInk);
    y += 10;
    for (const auto& row : rows) {
        setColour(cr, kInk);
        const std::size_t count = row.subwoofers.size();
        text(cr, columns[0], y, suggestions ? std::to_string(count) + (count == 1 ? " subwoofer" : " subwoofers") : row.name,
             size);
        text(cr, columns[1] + 40, y, db(row.figures.spatialStdDb), size, Align::Right);
        text(cr, columns[2] + 40, y, db(row.figures.maxMinusMinDb), size, Align::Right);
        text(cr, columns[3] + 40, y, db(row.figures.meanLevelDb), size, Align::Right);
        if (!suggestions) {
            text(cr, columns[4] + 40, y, db(row.figures.mlpDeviationDb), size, Align::Right);
        } else {
            // The extra 9 pt for the positions line makes each suggestion row take 19.5 pt instead
            // of 10.5.
            y += 9;
            text(cr, columns[0] + 8, y, "at " + positionsText(row.subwoofers, unit) + " (screen wall / left wall / floor)",
                 6.5);
        }
        y += 10.5;
    }
    return y;
}

}  // namespace

// Lays the page out top to bottom by threading y through each block: the intro, the plot with its
// key, the limits text, this plan's figures, the per-subwoofer settings, the two tables and the
// footnote.
void bassPage(cairo_t* cr, const Plan& plan, const SheetOptions& options, PageSize page)
{
    pageHeader(cr, page, 4, "Bass at every seat");
    const double right = page.width - kMargin;
    const BassReport bass = fullBassReport(plan);
    setColour(cr, kInk);
    // The count of these subwoofers sets the intro's singular or plural wording and the number of
    // settings lines below.
    const auto subs = effectiveSubwoofers(plan);
    double y = 64;
    text(cr, kMargin, y,
         "Each seat's level from 20 to 200 Hz with the plan's " +
             (subs.size() == 1 ? std::string("subwoofer") : std::to_string(subs.size()) + " subwoofers") +
             ", the main listening position in bold.",
         8);
    y += 11;
    text(cr, kMargin, y, "0 dB is what one subwoofer gives at 1 m in free field.", 8);
    // The plot starts 18 pt below the second intro line; y then holds the key's last baseline.
    y = plot(cr, plan, bass, kMargin, y + 18, right);
    y += 14;
    setColour(cr, kInk);
    text(cr, kMargin, y, kBassLimits, 6.5);
    y += 18;

    const auto& f = bass.figures;
    text(cr, kMargin, y, "This plan, over 20–80 Hz", 9, Align::Left, true);
    y += 12;
    text(cr, kMargin, y,
         "spread " + db(f.spatialStdDb) + " · max − min " + db(f.maxMinusMinDb) + " · mean level " + db(f.meanLevelDb) +
             " · main listening position's deviation " + db(f.mlpDeviationDb),
         8);
    y += 11;
    // Each line numbers the subwoofer from 1 and gives its position, signed gain, delay and
    // polarity. Only a negative polarity value prints "inverted"; zero counts as normal.
    for (std::size_t i = 0; i < subs.size(); ++i) {
        const auto& s = subs[i];
        const std::string entry = "Subwoofer " + std::to_string(i + 1) + ": " + formatLength(s.yM, options.units) +
                           " from the screen wall, " + formatLength(s.xM, options.units) + " from the left wall, " +
                           formatLength(s.zM, options.units) + " up; gain " + signedFixed(s.gainDb, 1) + " dB, delay " +
                           fixed(s.delayMs, 1) + " ms, polarity " + (s.polarity < 0 ? "inverted" : "normal");
        text(cr, kMargin + 8, y, entry, 7.5);
        y += 10;
    }
    text(cr, kMargin, y + 2,
         "Spread: the seats' standard deviation; max − min: the loudest seat minus the quietest; both averaged over "
         "the band.",
         6.5);
    y += 20;
    // The standard placements come first, then the suggestions, each table continuing from the y
    // the previous one returned.
    y = figuresTable(cr, bass.configurations, false, options.units, y, right);
    y += 10;
    y = figuresTable(cr, bass.suggestions, true, options.units, y, right);
    setColour(cr, kGrey);
    text(cr, kMargin, y + 4,
         "Suggestions: the lowest spread among 32 places 0.25 m from the walls and 0.25 m up; every standard "
         "placement is one of them.",
         6.5);
}

}  // namespace cinequill::planner::sheet
