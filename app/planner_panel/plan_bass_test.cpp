// SPDX-License-Identifier: GPL-3.0-or-later
// The Plan panel's bass: the subwoofers edited through the plan's fields and the bass model's
// own actions, the suggestions worked out off the interface's thread (a newer room's replacing
// an older one's), "Use" writing a suggestion's subwoofers into the plan, and the plot's
// readings and words.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner/bass.h"
#include "planner_panel/plan_bass.h"
#include "planner_panel/plan_bass_plot.h"
#include "planner_panel/plan_drawing.h"
#include "planner_panel/plan_field_list.h"
#include "planner_panel/plan_panel_model.h"
#include "planner_panel/plan_units.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace cinequill {
namespace {

class PlanBassTest : public ::testing::Test {
protected:
    // Every test needs a Qt GUI application before any model or painted item is built, so the
    // fixture asks the helper for one on each construction.
    PlanBassTest() { korvana::testing::qtApplication<QGuiApplication>(); }

    // The search's answer, once it has been handed to the interface's thread.
    static void settle(CinequillPlanBass& bass)
    {
        // Waiting alone is not enough: the search's result is posted to `bass` as an event, and
        // with no event loop running only sendPostedEvents delivers it, after which searching()
        // reads false.
        bass.waitForSearch();
        QCoreApplication::sendPostedEvents(&bass);
    }

    static QString sentence(const QVariantList& rows, int i)
    {
        // QVariantList::value and QVariantMap::value return defaults for an index past the end or
        // a missing key, so a row that isn't there reads as "" and shows up as a mismatch rather
        // than a crash.
        return rows.value(i).toMap().value(QStringLiteral("sentence")).toString();
    }

    // Members initialise in declaration order, so the scratch directory exists before the defaults
    // store's file path is built inside it.
    korvana::testing::ScratchDirectory m_dir{"plan-bass"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
};

TEST_F(PlanBassTest, UseWritesTheSuggestedSubwoofersIntoThePlan)
{
    CinequillPlanPanelModel model(m_defaults);
    // Metric units make the sentences format lengths in metres, matching formatLength(...,
    // DisplayUnit::Metres) below.
    model.setMetric(true);
    CinequillPlanBass bass;
    // Attaching the plan model starts the suggestion search at once, so searching() is already
    // true before settle.
    bass.setPlanModel(&model);
    EXPECT_TRUE(bass.searching());
    settle(bass);
    ASSERT_FALSE(bass.searching());
    // The expected suggestions are worked out directly from the same plan, independent of the bass
    // model's thread.
    const auto expected = planner::suggestSubwoofers(model.plan());
    ASSERT_EQ(bass.suggestions().size(), 4);
    // Four suggestions take indexes 0 to 3, so 4 is refused and changes nothing.
    EXPECT_FALSE(bass.useSuggestion(4));

    // Index 1 is the suggestion with two subwoofers, as the size check and the "2 subwoofers"
    // sentence further down confirm.
    ASSERT_TRUE(bass.useSuggestion(1));
    EXPECT_EQ(model.plan().subwoofers, expected[1].subwoofers);
    // The levels follow at once; the placements stay, the room and the seats being the same.
    EXPECT_FALSE(bass.searching());
    const auto figures = planner::computeBass(model.plan())->figures;
    // Row 0 of the figures is the spread over 20–80 Hz, given to two decimal places.
    EXPECT_EQ(sentence(bass.figures(), 0),
              QStringLiteral("Spread between seats over 20–80 Hz: ") + formatNumber(figures.spatialStdDb, 2) +
                  QStringLiteral(" dB"));
    // Compared within 1e-9 rather than exactly, the plan's figures being recomputed instead of
    // copied from the suggestion.
    EXPECT_NEAR(figures.spatialStdDb, expected[1].figures.spatialStdDb, 1e-9);
    ASSERT_EQ(bass.subwoofers().size(), 2);
    const auto& first = expected[1].subwoofers[0];
    // The subwoofer's sentence gives the distance from the screen wall (yM) before the one from
    // the left wall (xM); the plan view's tooltip further down gives them the other way round.
    EXPECT_TRUE(sentence(bass.subwoofers(), 0)
                    .startsWith(QStringLiteral("Subwoofer 1: %1 from the screen wall, %2 from the left wall")
                                    .arg(formatLength(first.yM, DisplayUnit::Metres), formatLength(first.xM, DisplayUnit::Metres))))
        << sentence(bass.subwoofers(), 0).toStdString();
    EXPECT_TRUE(sentence(bass.suggestions(), 1).startsWith(QStringLiteral("Suggestion, 2 subwoofers: spread between seats ")));

    // The standard placements, the most even first, each read whole.
    const QVariantList placements = bass.placements();
    // Nine standard placements are expected, each looked up in the planner's own list by its name.
    ASSERT_EQ(placements.size(), 9);
    const auto standard = planner::standardPlacements(model.plan());
    // Starting below any possible standard deviation lets the first row pass, and each later row
    // must be no less even than the one before.
    double previous = -1;
    for (const QVariant& row : placements) {
        const QString name = row.toMap().value(QStringLiteral("name")).toString();
        const auto it = std::find_if(standard.begin(), standard.end(),
                                     [&](const auto& p) { return QString::fromStdString(p.name) == name; });
        ASSERT_NE(it, standard.end()) << name.toStdString();
        EXPECT_GE(it->figures.spatialStdDb, previous);
        previous = it->figures.spatialStdDb;
        EXPECT_EQ(row.toMap().value(QStringLiteral("sentence")).toString(),
                  name + QStringLiteral(": spread between seats %1 dB, loudest minus quietest seat %2 dB, mean level "
                                        "%3 dB, main listening position's deviation %4 dB")
                             .arg(formatNumber(it->figures.spatialStdDb, 2), formatNumber(it->figures.maxMinusMinDb, 2),
                                  formatNumber(it->figures.meanLevelDb, 2), formatNumber(it->figures.mlpDeviationDb, 2)));
    }
}

TEST_F(PlanBassTest, ANewerRoomReplacesTheSearchOfAnOlderOne)
{
    CinequillPlanPanelModel model(m_defaults);
    CinequillPlanBass bass;
    bass.setPlanModel(&model);
    // Two edits in a row, room length then seats per row; only the last plan's search may be
    // answered.
    ASSERT_TRUE(model.setValue(QStringLiteral("room.lengthM"), 6.6));
    ASSERT_TRUE(model.setValue(QStringLiteral("seating.seatsPerRow"), 4));
    EXPECT_TRUE(bass.searching());
    settle(bass);
    ASSERT_FALSE(bass.searching());
    const auto expected = planner::suggestSubwoofers(model.plan());
    ASSERT_EQ(bass.suggestions().size(), 4);
    ASSERT_TRUE(bass.useSuggestion(3));
    // Suggestion 3 must match the suggestions worked out for the final plan (6.6 m long, 4 seats
    // per row).
    EXPECT_EQ(model.plan().subwoofers, expected[3].subwoofers) << "the newest room's suggestion, not an older one's";
    // Moving a subwoofer neither starts a search nor drops the suggestions.
    ASSERT_TRUE(model.setValue(QStringLiteral("subwoofers.1.xM"), 1.0));
    // A subwoofer's position leaves the room and seats as they were, so there is nothing new to
    // search.
    EXPECT_FALSE(bass.searching());
    EXPECT_EQ(bass.suggestions().size(), 4);
}

// A hall's levels take too long for the interface's thread: they arrive from the search's, and
// a moved subwoofer sends them there again, the previous levels and the suggestions staying on
// show meanwhile.
TEST_F(PlanBassTest, AHallsLevelsAreWorkedOutOffTheInterfacesThread)
{
    CinequillPlanPanelModel model(m_defaults);
    CinequillPlanBass bass;
    bass.setPlanModel(&model);
    ASSERT_TRUE(model.setValue(QStringLiteral("room.widthM"), 15));
    ASSERT_TRUE(model.setValue(QStringLiteral("room.lengthM"), 20));
    ASSERT_TRUE(model.setValue(QStringLiteral("room.heightM"), 6));
    // The hall is 20 × 15 × 6 = 1800 m³, which must lie above the volume the model works out at
    // once.
    ASSERT_GT(20 * 15 * 6, CinequillPlanBass::kVolumeAtOnceM3);
    // Until the result arrives there are no levels, no figures and a description saying the work
    // is under way.
    EXPECT_FALSE(bass.modelled());
    EXPECT_EQ(bass.plotDescription(), QStringLiteral("Working out the bass of this large room…"));
    EXPECT_TRUE(bass.figures().isEmpty());
    settle(bass);
    ASSERT_TRUE(bass.modelled());
    // The levels handed over from the search's thread must equal a direct computation on the same
    // plan.
    EXPECT_EQ(*bass.levels(), planner::computeBass(model.plan()).value());
    EXPECT_EQ(bass.figures().size(), 4);
    ASSERT_FALSE(bass.searching());
    EXPECT_EQ(bass.suggestions().size(), 4);

    // A copy, since the model's levels are replaced when the new ones arrive.
    const auto before = *bass.levels();
    ASSERT_TRUE(model.setValue(QStringLiteral("subwoofers.1.xM"), 2.0));
    // Right after the move the old levels stay on show, unchanged, until settle delivers the
    // recomputed ones.
    ASSERT_TRUE(bass.modelled());
    EXPECT_EQ(*bass.levels(), before);
    EXPECT_FALSE(bass.searching());
    EXPECT_EQ(bass.suggestions().size(), 4);
    settle(bass);
    EXPECT_EQ(*bass.levels(), planner::computeBass(model.plan()).value());
    // The move to x = 2.0 m must actually change the levels, otherwise the comparison above proves
    // nothing.
    EXPECT_NE(*bass.levels(), before);
}

TEST_F(PlanBassTest, SubwoofersAreEditedThroughThePlan)
{
    CinequillPlanPanelModel model(m_defaults);
    CinequillPlanBass bass;
    bass.setPlanModel(&model);
    // The default subwoofer is listed and edited like any; an edit makes it the plan's own.
    ASSERT_EQ(bass.subwoofers().size(), 1);
    const CinequillPlanFieldList* fields = model.fieldList(QStringLiteral("Subwoofer 1"));
    ASSERT_NE(fields, nullptr);
    // Five fields per subwoofer: field 0 is a length and field 3 is the gain.
    ASSERT_EQ(fields->count(), 5);
    EXPECT_EQ(fields->fields()[3].key, QStringLiteral("subwoofers.1.gainDb"));
    EXPECT_TRUE(fields->fields()[0].isLength);
    // Every field the panel shows is found by its key, so its box and messages name it.
    EXPECT_EQ(model.fieldLabel(QStringLiteral("subwoofers.1.delayMs")), QStringLiteral("Subwoofer 1 delay"));
    EXPECT_EQ(model.value(QStringLiteral("subwoofers.1.xM")), 3.1);
    // The default subwoofer is shown and valued, but the plan itself holds none until one is
    // edited.
    EXPECT_TRUE(model.plan().subwoofers.empty());
    ASSERT_TRUE(model.setValue(QStringLiteral("subwoofers.1.gainDb"), -6));
    // The braces run x, y, z, gain, delay, polarity: x 3.1 m, y 0.25 m, z 0.25 m, gain −6 dB,
    // delay 0 ms, polarity 1.
    EXPECT_EQ(model.plan().subwoofers, (std::vector<planner::PlanSubwoofer>{{3.1, 0.25, 0.25, -6, 0, 1}}));

    ASSERT_TRUE(bass.addSubwoofer());
    EXPECT_EQ(model.plan().subwoofers.size(), 2u);
    // The added subwoofer stands at the same x, 7.15 m from the screen wall; the fields left out
    // of the braces keep their defaults.
    EXPECT_EQ(model.plan().subwoofers[1], (planner::PlanSubwoofer{3.1, 7.15, 0.25}));
    EXPECT_EQ(model.fieldList(QStringLiteral("Subwoofer 2"))->count(), 5);
    // A subwoofer not yet added still has a field list, only empty; "Subwoofer 9" has none at all.
    EXPECT_EQ(model.fieldList(QStringLiteral("Subwoofer 3"))->count(), 0);
    EXPECT_EQ(model.fieldList(QStringLiteral("Subwoofer 9")), nullptr);
    // setInverted takes a zero-based index, whereas the field keys count from 1, so this is
    // Subwoofer 2.
    ASSERT_TRUE(bass.setInverted(1, true));
    EXPECT_EQ(model.plan().subwoofers[1].polarity, -1);
    EXPECT_TRUE(sentence(bass.subwoofers(), 1).endsWith(QStringLiteral("polarity inverted")));

    // Values the plan cannot take are refused with the plan's own words.
    EXPECT_FALSE(model.setValue(QStringLiteral("subwoofers.2.delayMs"), 60));
    EXPECT_TRUE(model.message().startsWith(QStringLiteral("Subwoofer 2 delay: must be"))) << model.message().toStdString();
    EXPECT_FALSE(model.setValue(QStringLiteral("subwoofers.2.yM"), 7.5));
    EXPECT_TRUE(model.message().startsWith(QStringLiteral("Subwoofer 2 from screen wall: "))) << model.message().toStdString();
    // Subwoofer 3 does not exist, so its key is refused, and the refused delay above left
    // subwoofer 2's at 0.
    EXPECT_FALSE(model.setValue(QStringLiteral("subwoofers.3.xM"), 1));
    EXPECT_EQ(model.plan().subwoofers[1].delayMs, 0);

    // The plan view draws each subwoofer, with its numbers under the pointer.
    CinequillPlanDrawing drawing;
    // The size is set before painting because paint() draws nothing and lists no hits when the
    // item is 4 pixels or less either way.
    drawing.setSize(QSizeF(500, 600));
    drawing.setPlanModel(&model);
    QImage image(500, 600, QImage::Format_ARGB32);
    QPainter painter(&image);
    drawing.paint(&painter);
    painter.end();
    QStringList subwooferTips;
    for (const DrawingHit& hit : drawing.hits()) {
        // Hits for seats and other places are skipped; only the subwoofers' tooltips are counted.
        if (hit.text.startsWith(QStringLiteral("Subwoofer ")))
            subwooferTips.append(hit.text);
    }
    ASSERT_EQ(subwooferTips.size(), 2);
    EXPECT_EQ(subwooferTips[1], QStringLiteral("Subwoofer 2: %1 from the left wall, %2 from the screen wall, %3 above the "
                                               "floor; gain 0.0 dB, delay 0.0 ms, polarity inverted")
                                    .arg(formatLength(3.1, model.unit()), formatLength(7.15, model.unit()),
                                         formatLength(0.25, model.unit())));

    ASSERT_TRUE(bass.removeSubwoofer(0));
    // Removing index 0 moves the second subwoofer, still inverted (polarity −1), into first place.
    EXPECT_EQ(model.plan().subwoofers, (std::vector<planner::PlanSubwoofer>{{3.1, 7.15, 0.25, 0, 0, -1}}));
    EXPECT_FALSE(bass.removeSubwoofer(0)) << "the last one stays";
    // One left plus seven added makes eight, after which canAdd() is false and a further add
    // fails.
    for (int i = 1; i < 8; ++i)
        ASSERT_TRUE(bass.addSubwoofer());
    EXPECT_FALSE(bass.canAdd());
    EXPECT_FALSE(bass.addSubwoofer());
}

TEST_F(PlanBassTest, ThePlotReadsEachLineAndDescribesItself)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setMetric(true);
    CinequillPlanBass bass;
    bass.setPlanModel(&model);
    // A reference held through the whole test; nothing below changes the plan, so the levels stay
    // the same.
    const auto& levels = *bass.levels();

    const QString description = bass.plotDescription();
    EXPECT_TRUE(description.startsWith(QStringLiteral(
        "Bass level at 6 seats and the main listening position (bold) from 20 to 200 Hz, one line each. Over 20 to "
        "80 Hz (shaded) the seats spread ") + formatNumber(levels.figures.spatialStdDb, 2) + QStringLiteral(" dB")))
        << description.toStdString();
    // The room's first axial modes, length and width.
    EXPECT_TRUE(description.contains(QStringLiteral("Axial modes at 23.2, 27.7, 46.4")));

    CinequillBassPlot plot;
    plot.setSize(QSizeF(600, 300));
    plot.setBass(&bass);
    EXPECT_EQ(plot.reading(), QString());
    // The key names the lines in their order, the main listening position last and bold.
    const QVariantList key = plot.legend();
    // Seven lines: six seats, then the main listening position.
    ASSERT_EQ(key.size(), 7);
    // With 6 seats and "R2 S2" at index 4, the seats run three to a row, row-major: 0–2 row 1, 3–5
    // row 2.
    EXPECT_EQ(key[4].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("R2 S2"));
    EXPECT_FALSE(key[4].toMap().value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(key[6].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("main listening position"));
    EXPECT_TRUE(key[6].toMap().value(QStringLiteral("bold")).toBool());
    EXPECT_NE(key[0].toMap().value(QStringLiteral("colour")), key[1].toMap().value(QStringLiteral("colour")));
    // The keyboard starts on the main listening position at 40 Hz and wraps through the lines.
    plot.moveCursor(0, 0);
    EXPECT_EQ(plot.cursorLine(), 6);
    EXPECT_EQ(levels.frequenciesHz[static_cast<std::size_t>(plot.cursorFrequency())], 40);
    EXPECT_EQ(plot.reading(), QStringLiteral("Main listening position at 40.0 Hz: ") +
                                  formatNumber(levels.mlpLevelsDb[24], 1) + QStringLiteral(" dB"));
    plot.moveCursor(1, 2);
    EXPECT_EQ(plot.cursorLine(), 0);
    EXPECT_TRUE(plot.reading().startsWith(QStringLiteral("Row 1, seat 1 at 42.4 Hz: ")));
    plot.moveCursor(-1, -1000);
    EXPECT_EQ(plot.cursorLine(), 6);
    EXPECT_EQ(plot.cursorFrequency(), 0);

    // The pointer picks the line nearest to it: row 2, seat 2 where it stands apart from the others.
    const auto& axes = bass.axes();
    std::size_t apart = 0;
    double margin = 0;
    // Finds the frequency where row 2, seat 2 lies farthest from its nearest other line, the main
    // listening position included.
    for (std::size_t k = 0; k < levels.frequenciesHz.size(); ++k) {
        double nearest = 1e9;
        for (std::size_t line = 0; line < 7; ++line) {
            const double other = line < 6 ? levels.seats[line].levelsDb[k] : levels.mlpLevelsDb[k];
            if (line != 4)
                nearest = std::min(nearest, std::abs(other - levels.seats[4].levelsDb[k]));
        }
        if (nearest > margin) {
            margin = nearest;
            apart = k;
        }
    }
    ASSERT_GT(margin, 3);
    const QRectF frame = plot.frame();
    const QPointF point(frame.left() + axes.fraction(levels.frequenciesHz[apart]) * frame.width(),
                        frame.top() + (1 - axes.levelFraction(levels.seats[4].levelsDb[apart])) * frame.height() + 1);
    plot.pointAt(point);
    EXPECT_EQ(plot.cursorLine(), 4);
    EXPECT_EQ(plot.cursorFrequency(), static_cast<int>(apart));
    EXPECT_TRUE(plot.reading().startsWith(QStringLiteral("Row 2, seat 2 at ")));

    // Painted: the main listening position's bold line where its level is, the band shaded.
    QImage image(600, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Without a cursor its line cannot cover the pixels sampled below.
    plot.clearCursor();
    plot.paint(&painter);
    painter.end();
    const auto pixel = [&](double hz, double db) {
        return image.pixelColor(QPoint(static_cast<int>(std::lround(frame.left() + axes.fraction(hz) * frame.width())),
                                       static_cast<int>(std::lround(frame.top() + (1 - axes.levelFraction(db)) * frame.height()))));
    };
    // Index 60 on the bold main-listening-position line must be dark (lightness under 60).
    EXPECT_LT(pixel(levels.frequenciesHz[60], levels.mlpLevelsDb[60]).lightness(), 60);
    const auto top = [&](double hz) {
        // Two pixels below the frame's top, inside the plot and clear of the frame's edge, where
        // only the background shows.
        return image.pixel(QPoint(static_cast<int>(frame.left() + axes.fraction(hz) * frame.width()),
                                  static_cast<int>(frame.top() + 2)));
    };
    // 25 Hz lies inside the shaded 20–80 Hz band; 120 Hz lies outside it, on plain white.
    EXPECT_EQ(top(25), QColor::fromRgbF(0.93f, 0.95f, 1.0f).rgb());
    EXPECT_EQ(top(120), QColor(Qt::white).rgb());
}

}  // namespace
}  // namespace cinequill
