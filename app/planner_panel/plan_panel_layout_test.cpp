// SPDX-License-Identifier: GPL-3.0-or-later
// The Plan panel model's speaker layout, the screen's transparency and the lines of hearing: a
// layout change keeps speakers of one's own where both layouts have them and lists the new
// layout's roles in role order, the transparent screen moves the recommended centre and stops
// hiding a speaker behind the image, and the checks list and the plan view name the head in
// the way.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner_panel/plan_drawing.h"
#include "planner_panel/plan_drawing_style.h"
#include "planner_panel/plan_panel_model.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string>

namespace cinequill {
namespace {

class PlanPanelLayoutTest : public ::testing::Test {
protected:
    PlanPanelLayoutTest() { korvana::testing::qtApplication<QGuiApplication>(); }

    korvana::testing::ScratchDirectory m_dir{"plan-panel-layout"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
};

std::string rolesOf(const std::vector<planner::PlanSpeaker>& speakers)
{
    std::string names;
    for (const planner::PlanSpeaker& speaker : speakers)
        names.append(names.empty() ? "" : " ").append(planner::roleName(speaker.role));
    return names;
}

std::string rolesOf(const std::vector<planner::SpeakerReport>& speakers)
{
    std::string names;
    for (const planner::SpeakerReport& speaker : speakers)
        names.append(names.empty() ? "" : " ").append(planner::roleName(speaker.role));
    return names;
}

// The roles of the Speakers group's fields, one per speaker (each has three).
std::string fieldRoles(CinequillPlanPanelModel& model)
{
    std::string names;
    CinequillPlanFieldList* list = model.fieldList(QStringLiteral("Speakers"));
    for (int i = 0; i < list->count(); i += 3) {
        const QString key = list->data(list->index(i), CinequillPlanFieldList::KeyRole).toString();
        names.append(names.empty() ? "" : " ").append(key.section(QLatin1Char('.'), 1, 1).toStdString());
    }
    return names;
}

const planner::PlanSpeaker* find(const std::vector<planner::PlanSpeaker>& speakers, planner::SpeakerRole role)
{
    const auto it = std::find_if(speakers.begin(), speakers.end(), [role](const auto& s) { return s.role == role; });
    return it == speakers.end() ? nullptr : &*it;
}

TEST_F(PlanPanelLayoutTest, ALayoutChangeListsItsRolesAndKeepsOnesOwnSpeakers)
{
    struct Case {
        const char* from;
        bool custom;
        const char* to;
        const char* roles;
    };
    const Case cases[] = {
        {"7.1.4", false, "5.1.2", "FL C FR SL SR TML TMR"},
        {"7.1.4", true, "5.1.2", "FL C FR SL SR TML TMR"},
        // As many speakers in both, other roles: the fields still change.
        {"5.1.4", true, "7.1.2", "FL C FR SL SR BL BR TML TMR"},
        {"7.1.4", true, "9.1.6", "FL C FR FWL FWR SL SR BL BR TFL TFR TML TMR TRL TRR"},
        {"9.1.6", true, "5.1", "FL C FR SL SR"},
        {"5.1", false, "7.1", "FL C FR SL SR BL BR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.custom ? " custom -> " : " -> ") + c.to);
        CinequillPlanPanelModel model(m_defaults);
        model.setSpeakerLayout(QString::fromLatin1(c.from));
        ASSERT_EQ(model.speakerLayout(), QString::fromLatin1(c.from));
        model.setSpeakersCustom(c.custom);
        if (c.custom) {
            ASSERT_TRUE(model.setValue(QStringLiteral("speakers.FL.xM"), 1.0));  // a position of one's own
        }
        const planner::Plan before = model.plan();
        QSignalSpy fieldsChanged(&model, &CinequillPlanPanelModel::fieldsChanged);

        model.setSpeakerLayout(QString::fromLatin1(c.to));
        ASSERT_EQ(model.speakerLayout(), QString::fromLatin1(c.to)) << model.message().toStdString();
        EXPECT_EQ(rolesOf(model.report().speakers), c.roles);
        EXPECT_EQ(model.speakersCustom(), c.custom);
        const int count = static_cast<int>(model.report().speakers.size());
        EXPECT_TRUE(model.seatChecks()[0].toMap()[QStringLiteral("speakers")].toString().endsWith(
            QStringLiteral(" of %1").arg(count)));
        if (!c.custom) {
            EXPECT_EQ(fieldRoles(model), "");
            continue;
        }
        EXPECT_EQ(rolesOf(model.plan().speakers), c.roles);
        EXPECT_EQ(fieldRoles(model), c.roles);
        EXPECT_EQ(fieldsChanged.count(), 1);
        EXPECT_EQ(model.plan().speakers.front().xM, 1.0) << "FL stays where it was put";
        // A role the plan did not have stands where the new layout's recommendation puts it;
        // one both layouts have stays where it was.
        planner::Plan recommended = model.plan();
        recommended.speakers.clear();
        const auto placed = planner::recommendedLayout(recommended);
        for (const planner::PlanSpeaker& speaker : model.plan().speakers) {
            const planner::PlanSpeaker* old = find(before.speakers, speaker.role);
            EXPECT_EQ(speaker, old ? *old : *find(placed, speaker.role)) << planner::roleName(speaker.role);
        }
    }
}

TEST_F(PlanPanelLayoutTest, AnUnknownLayoutIsRefusedAndThePlanKept)
{
    CinequillPlanPanelModel model(m_defaults);
    const planner::Plan before = model.plan();
    EXPECT_EQ(model.speakerLayouts(), QStringList({"5.1", "5.1.2", "5.1.4", "7.1", "7.1.2", "7.1.4", "9.1.6"}));
    model.setSpeakerLayout(QStringLiteral("7.2.4"));
    EXPECT_EQ(model.plan(), before);
    EXPECT_TRUE(model.messageIsError());
    EXPECT_TRUE(model.message().contains(QStringLiteral("\"7.2.4\" is not one of 5.1, 5.1.2"))) << model.message().toStdString();
}

TEST_F(PlanPanelLayoutTest, ATransparentScreenLetsTheCentreStandBehindTheImage)
{
    CinequillPlanPanelModel model(m_defaults);
    const auto centre = [&] {
        return std::find_if(model.report().speakers.begin(), model.report().speakers.end(),
                            [](const auto& s) { return s.role == planner::SpeakerRole::C; })->zM;
    };
    // Recommended: under the image of an opaque screen, at ear height behind a transparent one.
    EXPECT_FALSE(model.screenTransparent());
    EXPECT_DOUBLE_EQ(centre(), 0.61 - 0.15);
    model.setScreenTransparent(true);
    EXPECT_TRUE(model.screenTransparent());
    EXPECT_TRUE(model.plan().screen.acousticallyTransparent);
    EXPECT_DOUBLE_EQ(centre(), 1.02);

    // One's own centre behind the image: heard through a transparent screen, not an opaque one.
    model.setSpeakersCustom(true);
    ASSERT_TRUE(model.setValue(QStringLiteral("speakers.C.zM"), 1.2));
    const auto troubles = [&] { return model.seatChecks()[1].toMap()[QStringLiteral("troubles")].toString(); };
    EXPECT_FALSE(troubles().contains(QStringLiteral("C behind"))) << troubles().toStdString();
    model.setScreenTransparent(false);
    EXPECT_FALSE(model.plan().screen.acousticallyTransparent);
    EXPECT_TRUE(troubles().contains(QStringLiteral("C behind the opaque screen"))) << troubles().toStdString();
    EXPECT_TRUE(model.seatChecks()[1].toMap()[QStringLiteral("sentence")].toString().contains(
        QStringLiteral("C behind the opaque screen")));
}

// A plan saved before layouts could be chosen: eleven speakers and no layout of its own.
TEST_F(PlanPanelLayoutTest, APlanFromBeforeLayoutsOpensAs714WithItsSpeakers)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setSpeakerLayout(QStringLiteral("5.1"));
    QSignalSpy done(&model, &CinequillPlanPanelModel::fileWorkFinished);
    ASSERT_TRUE(model.openPlan(QUrl::fromLocalFile(
        QStringLiteral(KORVANA_SOURCE_DIR "/app/planner/testdata/plan_corpus/before_layouts.json"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.isEmpty(); }, 60000));
    ASSERT_TRUE(done.takeFirst().at(0).toBool()) << model.message().toStdString();
    EXPECT_EQ(model.speakerLayout(), QStringLiteral("7.1.4"));
    EXPECT_TRUE(model.speakersCustom());
    EXPECT_EQ(fieldRoles(model), "FL C FR SL SR BL BR TFL TFR TRL TRR");
    EXPECT_DOUBLE_EQ(model.value(QStringLiteral("speakers.SL.yM")), 3.6408174517711624);
}

// The default room: the centre under the image is heard at row 2, seat 2 only past the head of
// row 1, seat 2, 7 mm under the line.
TEST_F(PlanPanelLayoutTest, TheChecksAndThePlanViewNameTheHeadInTheWay)
{
    CinequillPlanPanelModel model(m_defaults);
    const QVariantMap behind = model.seatChecks()[4].toMap();
    ASSERT_EQ(behind[QStringLiteral("title")].toString(), QStringLiteral("Row 2, seat 2"));
    EXPECT_TRUE(behind[QStringLiteral("troubles")].toString().contains(QStringLiteral("C blocked by row 1, seat 2's head")))
        << behind[QStringLiteral("troubles")].toString().toStdString();
    EXPECT_TRUE(behind[QStringLiteral("sentence")].toString().contains(QStringLiteral("C blocked by row 1, seat 2's head")));
    const QString front = model.seatChecks()[1].toMap()[QStringLiteral("troubles")].toString();
    EXPECT_FALSE(front.contains(QStringLiteral("blocked"))) << front.toStdString();

    // The plan view draws the line from the centre to the picked seat red, between the screen
    // and the front row, where nothing else is red.
    const auto redOnTheCentreLine = [&](int selected) {
        model.setSelectedSeat(selected);
        CinequillPlanDrawing drawing;
        drawing.setPlanModel(&model);
        drawing.setSize(QSizeF(500, 320));
        QImage image(500, 320, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawing.paint(&painter);
        painter.end();
        // The seat's hit area gives its column; the row above the front row's seats, its height.
        const QRectF seat = drawing.hitArea(4);
        const QRectF frontSeat = drawing.hitArea(1);
        const int y = static_cast<int>(frontSeat.top() / 2);
        int red = 0;
        for (int x = static_cast<int>(seat.left()); x <= static_cast<int>(seat.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.red() > 180 && pixel.green() < 80 && pixel.blue() < 80 ? 1 : 0;
        }
        return red;
    };
    EXPECT_EQ(redOnTheCentreLine(-1), 0);
    EXPECT_EQ(redOnTheCentreLine(1), 0) << "row 1, seat 2 hears the centre clear";
    EXPECT_GT(redOnTheCentreLine(4), 0);
    model.setSelectedSeat(99);
    EXPECT_EQ(model.selectedSeat(), -1);
}

}  // namespace
}  // namespace cinequill
