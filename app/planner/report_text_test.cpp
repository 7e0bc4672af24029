// SPDX-License-Identifier: GPL-3.0-or-later
// The report as text: the verdict it opens with and the fixes it suggests (each tried on the
// plan: the suggested change must make the check pass), numbers that never read as the other
// verdict, and the same digits under a German locale.
#include "planner/report_text.h"
#include "planner/report_verdict.h"
#include "planner/text_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <regex>
#include <string>

namespace cinequill::planner {
namespace {

double below(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

std::string textOf(const Plan& plan)
{
    return reportText(plan, computeReport(plan));
}

// The numbers the first match of pattern captured.
std::vector<double> numbersIn(const std::string& text, const std::string& pattern)
{
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(pattern)))
        return {};
    std::vector<double> out;
    for (std::size_t i = 1; i < match.size(); ++i) {
        double value = 0;
        const std::string piece = match[i].str();
        std::from_chars(piece.data(), piece.data() + piece.size(), value);
        out.push_back(value);
    }
    return out;
}

std::string lineWith(const std::string& text, const std::string& piece)
{
    const auto at = text.find(piece);
    if (at == std::string::npos)
        return {};
    const auto start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

TEST(TextFormat, NumbersKeepTheSideOfTheirBound)
{
    const auto atLeast36 = [](double v) { return v >= 36; };
    struct Case {
        double value;
        int decimals;
        std::function<bool(double)> keeps;
        const char* text;
    };
    const Case cases[] = {
        {35.99996, 1, atLeast36, "35.99996"},
        {35.96, 1, atLeast36, "35.96"},
        {36.04, 1, atLeast36, "36.0"},
        {36, 1, atLeast36, "36.0"},
        {-0.0004, 3, clears, "-0.0004"},
        {0.0004, 3, clears, "0.000"},
        {-0.057, 3, clears, "-0.057"},
        {below(0.0), 3, clears, "-5e-324"},  // beyond every decimal: the double itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixedKeeping(c.value, c.decimals, c.keeps), c.text) << c.value;

    EXPECT_EQ(fixedPair(3.1005, 3.0, 2, std::greater<>()), (std::pair<std::string, std::string>{"3.10", "3.00"}));
    EXPECT_EQ(fixedPair(3.0004, 3.0, 2, std::greater<>()), (std::pair<std::string, std::string>{"3.0004", "3.0000"}));
    EXPECT_EQ(shortNumber(-1.38), "-1.38");
    EXPECT_EQ(shortNumber(1e308), "1e+308");
    EXPECT_EQ(shortNumber(0.30479999999999996), "0.3048");
    EXPECT_EQ(roundedUp(0.385174, 3), 0.386);
    EXPECT_EQ(roundedUp(0.76, 3), 0.76);
    EXPECT_EQ(roundedDown(2.459223, 3), 2.459);
    EXPECT_EQ(roundedDown(0.3, 3), 0.3);
}

// A room whose second row looks over the head in front exactly: riser 1 m, needing 1 m.
Plan grazingPlan()
{
    Plan plan;
    plan.screen.bottomM = 0.5;
    plan.seating.firstRowM = 2;
    plan.seating.rowPitchM = 2;
    plan.seating.eyeUprightM = 1;
    plan.seating.headAboveEyeM = 0.25;
    plan.seating.risersM = {0, 1};
    return plan;
}

TEST(ReportText, TheRiserLineAgreesWithTheSightlineAtTheBoundary)
{
    Plan plan = grazingPlan();
    PlanReport report = computeReport(plan);
    ASSERT_EQ(report.seats[3].sightlineClearanceM.upright, 0.0);
    std::string text = reportText(plan, report);
    EXPECT_NE(text.find("✓ row 2: riser 1.000 m, needs 1.000 m"), std::string::npos) << text;
    EXPECT_NE(text.find("✓ sightline over the head in front, upright 0.000 m"), std::string::npos);

    // The highest riser whose sightline no longer clears: a ✗ whose figures show the gap.
    double riser = 1;
    while (clears(*report.seats[3].sightlineClearanceM.upright)) {
        riser = below(riser);
        plan.seating.risersM[1] = riser;
        report = computeReport(plan);
    }
    EXPECT_FALSE(riserClears(report, 2));
    text = reportText(plan, report);
    const std::string line = lineWith(text, "row 2: riser");
    ASSERT_EQ(line.rfind("  ✗", 0), 0u) << line;
    const auto figures = numbersIn(line, R"(riser ([0-9.]+) m, needs ([0-9.]+) m)");
    ASSERT_EQ(figures.size(), 2u) << line;
    EXPECT_LT(figures[0], figures[1]) << line;
    EXPECT_EQ(lineWith(text, "sightline over the head in front, upright").find("0.000 m"), std::string::npos)
        << "a failing clearance is never printed as 0.000";

    // The riser figures on their own, either verdict.
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(riserFigures(0.3, 0.385174, false), (Pair{"0.300", "0.386"}));
    EXPECT_EQ(riserFigures(0.3853, 0.385174, true), (Pair{"0.3853", "0.3852"}));
    EXPECT_EQ(riserFigures(0.7596, 0.7598, false), (Pair{"0.7596", "0.7598"}));
    EXPECT_EQ(riserFigures(0.76, 0.76, true), (Pair{"0.760", "0.760"}));
    EXPECT_EQ(riserFigures(0.76, std::nextafter(0.76, 1.0), true), (Pair{"0.760", "0.760"}));
    EXPECT_EQ(riserFigures(0.76, std::nextafter(0.76, 1.0), false), (Pair{"0.760", "0.761"}));
}

// Each fix the verdict suggests, applied to the plan, makes its check pass.
TEST(ReportText, TheVerdictsFixesFixTheirFailures)
{
    {
        const Plan plan;  // the lens 2.75 m up is far above what the lens shift allows
        const std::string text = textOf(plan);
        ASSERT_EQ(text.rfind("Verdict\n", 0), 0u);
        const auto lens = numbersIn(text, R"(a lens ([0-9.]+) to ([0-9.]+) m high brings it in range)");
        ASSERT_EQ(lens.size(), 2u) << text;
        for (const double height : lens) {
            Plan fixed = plan;
            fixed.projector.lensHeightM = height;
            EXPECT_TRUE(computeReport(fixed).projector.lensShiftOk) << height;
        }
        // The riser row 2 needs, built as printed.
        const auto riser = numbersIn(text, R"(raise row 2 to ([0-9.]+) m)");
        ASSERT_EQ(riser.size(), 1u) << text;
        Plan fixed = plan;
        fixed.seating.risersM[1] = riser[0];
        EXPECT_TRUE(riserClears(computeReport(fixed), 2));
    }
    {
        // One row of five, too far back for the THX band at any of its seats.
        Plan plan;
        plan.seating.rows = 1;
        plan.seating.seatsPerRow = 5;
        plan.seating.risersM = {0};
        plan.seating.firstRowM = 5.5;
        const std::string text = textOf(plan);
        const auto band =
            numbersIn(text, R"(eyes ([0-9.]+) to ([0-9.]+) m from the screen give every seat of the row 36)");
        ASSERT_EQ(band.size(), 2u) << text;
        for (const double y : {band[0], (band[0] + band[1]) / 2, band[1]}) {
            Plan fixed = plan;
            fixed.seating.firstRowM = y;
            for (const auto& seat : computeReport(fixed).seats)
                EXPECT_TRUE(seat.thx) << "eyes at " << y << ", seat " << seat.seat << ": " << seat.viewingAngleDeg;
        }
    }
    {
        // Too few lumens, a projector too long for the room, a lens under the heads.
        Plan plan;
        plan.projector.lumens = 500;
        plan.projector.throwRatio = 2.4;
        plan.projector.lensHeightM = 1.2;
        plan.projector.lensShiftMaxPct = 100;
        const std::string text = textOf(plan);
        const auto lumens = numbersIn(text, R"(a projector of at least ([0-9]+) lumens reaches it)");
        const auto ratio = numbersIn(text, R"(a throw ratio of at most ([0-9.]+) fits)");
        // Row 1 stands up into a beam no lens in this room lifts over it; row 2 has a fix.
        const std::string row2 = text.substr(text.find("  ✗ Row 2"));
        const auto beamLens = numbersIn(row2, R"(a lens at least ([0-9.]+) m high clears every head of the row)");
        ASSERT_EQ(lumens.size(), 1u) << text;
        ASSERT_EQ(ratio.size(), 1u) << text;
        ASSERT_EQ(beamLens.size(), 1u) << text;
        Plan fixed = plan;
        fixed.projector.lumens = lumens[0];
        EXPECT_TRUE(computeReport(fixed).projector.brightnessOk);
        fixed = plan;
        fixed.projector.throwRatio = ratio[0];
        EXPECT_TRUE(computeReport(fixed).projector.fitsInRoom);
        fixed = plan;
        fixed.projector.lensHeightM = beamLens[0];
        for (const auto& seat : computeReport(fixed).seats) {
            if (seat.row != 2)
                continue;
            const auto& b = seat.beamClearanceM;
            for (const auto& c : {b.upright, b.reclined, b.standing})
                EXPECT_TRUE(!c || clears(*c)) << "seat " << seat.seat;
        }
    }
}

TEST(ReportText, SaysWhichSpeakerIsBlockedAndByWhom)
{
    // The default room's centre stands under the opaque image; from the middle of row 2 it is
    // heard through the head in front.
    const Plan plan;
    const PlanReport report = computeReport(plan);
    const std::string text = reportText(plan, report);
    const std::string seatBlock = text.substr(text.find("\nRow 2 seat 2 ("));
    EXPECT_NE(lineWith(seatBlock, "✗ C azimuth").find("blocked by row 1, seat 2's head"), std::string::npos) << text;
    const std::string verdictRow2 = text.substr(text.find("  ✗ Row 2"));
    EXPECT_NE(verdictRow2.find("C blocked by row 1, seat 2's head"), std::string::npos) << text;

    // Every passing room and row says so.
    Plan calm;
    calm.seating.rows = 1;
    calm.seating.seatsPerRow = 1;
    calm.seating.risersM = {0};
    calm.projector.lensHeightM = 2.2;
    calm.screen.acousticallyTransparent = true;
    calm.speakerLayout = SpeakerLayout::Layout5_1;
    const std::string calmText = textOf(calm);
    EXPECT_NE(calmText.find("  ✓ Room — passes: projector fit, lens shift, brightness\n"), std::string::npos)
        << calmText;
    EXPECT_NE(calmText.find("  ✓ Row 1 — passes: "), std::string::npos) << calmText;
}

TEST(ReportText, DigitsAreTheSameUnderAGermanLocale)
{
    const Plan plan;
    const std::string before = textOf(plan);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(std::setlocale(LC_ALL, "de_DE.UTF-8")) << "the de_DE.UTF-8 locale is not installed";
    const std::locale previousGlobal = std::locale::global(std::locale(""));
    const std::string german = textOf(plan);
    const Plan refused = [] {
        Plan p;
        p.screen.bottomM = 1.42;
        return p;
    }();
    const auto message = validatePlan(refused);
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(german, before);
    EXPECT_NE(german.find("lens shift -77.3 %"), std::string::npos);
    EXPECT_EQ(message, "screen.bottomM: the screen's top (3.10 m) is above the ceiling (3.00 m)");
}

}  // namespace
}  // namespace cinequill::planner
