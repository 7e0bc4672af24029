// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner/bass_text.h"

#include "planner/text_format.h"

#include <charconv>

namespace cinequill::planner {

namespace {

// With no format argument, std::to_chars writes the shortest digits that read back to the same
// double, so CSV values round-trip exactly; 32 bytes fit any double this way.
std::string shortest(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Left-aligned in width columns (counted in characters, not bytes).
std::string padded(std::string text, std::size_t width)
{
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a new character. For
    // example, "é" is two bytes but counts once, so names with accents still line up.
    std::size_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters < width)
        text.append(width - characters, ' ');
    return text;
}

// This counts bytes, which is enough for the ASCII headers and numbers it gets. Text already as
// wide as the column comes back unchanged, so the row grows rather than being cut.
std::string rightAligned(const std::string& text, std::size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The widths 30, 8, 11, 12 and 15 must match the header row in bassText. Without the MLP column, a
// row ends after the mean level.
std::string figuresRow(const std::string& name, const BassFigures& f, bool withMlp)
{
    std::string row = padded(name, 30) + rightAligned(fixed(f.spatialStdDb, 2), 8) +
                      rightAligned(fixed(f.maxMinusMinDb, 2), 11) + rightAligned(fixed(f.meanLevelDb, 2), 12);
    if (withMlp)
        row += rightAligned(fixed(f.mlpDeviationDb, 2), 15);
    return row + "\n";
}

std::string count(std::size_t n)
{
    return std::to_string(n) + (n == 1 ? " subwoofer" : " subwoofers");
}

}  // namespace

// Subwoofers are joined with ", " in the given order; an empty list gives an empty string.
std::string subwooferPositionsText(const std::vector<PlanSubwoofer>& subs)
{
    std::string out;
    for (const auto& s : subs) {
        if (!out.empty())
            out += ", ";
        out += "x " + fixed(s.xM, 3) + " y " + fixed(s.yM, 3) + " z " + fixed(s.zM, 3) + " m";
    }
    return out;
}

std::string bassText(const Plan& plan, const BassReport& bass)
{
    std::string out = "Bass at " + std::to_string(bass.seats.size()) +
                      " seats from 20 to 80 Hz, in dB (0 dB: one subwoofer at 1 m in free field)\n";
    out += padded("", 30) + rightAligned("spread", 8) + rightAligned("max - min", 11) +
           rightAligned("mean level", 12) + rightAligned("MLP deviation", 15) + "\n";
    // The count in the row label and the position lines below it both come from this one list.
    const auto subs = effectiveSubwoofers(plan);
    out += figuresRow("This plan (" + count(subs.size()) + ")", bass.figures, true);
    for (const auto& s : subs) {
        std::string line = "  at " + subwooferPositionsText({s});
        // Gain, delay and polarity appear only when one of them differs from 0 dB, 0 ms and +1.
        if (s.gainDb != 0 || s.delayMs != 0 || s.polarity != 1)
            line += ", gain " + signedFixed(s.gainDb, 1) + " dB, delay " + fixed(s.delayMs, 1) + " ms, polarity " +
                    (s.polarity < 0 ? "-" : "+");
        out += line + "\n";
    }
    if (!bass.configurations.empty()) {
        out += "Standard placements (0.25 m from the walls, 0.25 m up)\n";
        for (const auto& c : bass.configurations)
            out += figuresRow("  " + c.name, c.figures, true);
    }
    if (!bass.suggestions.empty()) {
        out += "Suggested placements (the lowest spread among 32 places along the walls)\n";
        for (const auto& s : bass.suggestions) {
            out += figuresRow("  " + count(s.subwoofers.size()), s.figures, false);
            out += "    at " + subwooferPositionsText(s.subwoofers) + "\n";
        }
    }
    out += "Spread: the seats' standard deviation, max - min: loudest minus quietest seat, both averaged over "
           "the band; MLP deviation: the main listening position's level over the band.\n";
    out += std::string(kBassLimits) + "\n";
    return out;
}

std::string bassCsv(const BassReport& bass)
{
    std::string out = "frequencyHz";
    for (const auto& seat : bass.seats)
        out += ",R" + std::to_string(seat.row) + " S" + std::to_string(seat.seat);
    out += ",MLP\n";
    // Each seat's levelsDb and mlpLevelsDb are indexed by k, so each must hold at least as many
    // values as frequenciesHz.
    for (std::size_t k = 0; k < bass.frequenciesHz.size(); ++k) {
        out += shortest(bass.frequenciesHz[k]);
        for (const auto& seat : bass.seats)
            out += "," + shortest(seat.levelsDb[k]);
        out += "," + shortest(bass.mlpLevelsDb[k]) + "\n";
    }
    return out;
}

}  // namespace cinequill::planner
