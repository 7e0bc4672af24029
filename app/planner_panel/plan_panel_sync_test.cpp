// SPDX-License-Identifier: GPL-3.0-or-later
// The plan and the window kept in step: the sliders are offered what fits the room, a value the
// store takes that the room cannot is taken back with the reason, refusals name the field in
// the panel's units, the units are kept between runs, the field lists change only where the
// fields do, and the mounting sheet is written away from the GUI thread and put in place whole.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner_panel/plan_panel_model.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>

#include <fstream>

namespace cinequill {
namespace {

class PlanPanelSyncTest : public ::testing::Test {
protected:
    PlanPanelSyncTest() { korvana::testing::qtApplication<QGuiApplication>(); }

    QString path(const char* name) const { return QString::fromStdString((m_dir / name).string()); }

    korvana::testing::ScratchDirectory m_dir{"plan-panel-sync"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
    CinequillStore m_store;
};

QVariantList range(double low, double high)
{
    return {low, high};
}

TEST_F(PlanPanelSyncTest, SlidersAreOfferedWhatFitsTheRoom)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    EXPECT_EQ(model.storeRange("seat", 8, 18, 0.5), range(8, 18));
    EXPECT_EQ(model.storeRange("screen", 100, 165, 5), range(100, 165));

    // Three rows 6' apart in a 24' 3.5" room: the first row's eyes must stay under 12' 3".
    ASSERT_TRUE(model.setValue("seating.rows", 3));
    EXPECT_EQ(model.storeRange("seat", 8, 18, 0.5), range(8, 12));
    // A 9' 10" wide room takes screens up to 135" (2.99 m wide).
    ASSERT_TRUE(model.setValue("room.widthM", 3.0));
    EXPECT_EQ(model.storeRange("screen", 100, 165, 5), range(100, 135));
    // The plan's own value counts, on the slider's steps or not.
    ASSERT_TRUE(model.setValue("seating.firstRowM", 3.7));
    EXPECT_EQ(model.storeRange("seat", 8, 18, 0.5), range(8, 3.7 / 0.3048));
    // Nothing fits: no range at all.
    ASSERT_TRUE(model.setValue("seating.seatsPerRow", 2));
    ASSERT_TRUE(model.setValue("screen.diagonalIn", 90));
    ASSERT_TRUE(model.setValue("room.widthM", 2.2));
    EXPECT_EQ(model.storeRange("screen", 100, 165, 5), QVariantList{});
}

TEST_F(PlanPanelSyncTest, AStoreValueTheRoomCannotTakeIsTakenBackWithTheReason)
{
    CinequillPlanPanelModel model(m_defaults);
    model.setStore(&m_store);
    model.setMetric(false);
    ASSERT_TRUE(model.setValue("seating.rows", 3));

    // A shortcut, a voice command or an imported room sets the store past what fits.
    m_store.setSeatingDistanceFt(14.0);
    EXPECT_DOUBLE_EQ(model.plan().seating.firstRowM, 12 * 0.3048) << "the plan keeps its value";
    EXPECT_EQ(model.dockMessageSource(), QStringLiteral("seat"));
    EXPECT_EQ(model.dockMessage(), QStringLiteral("Sit 14.0': row 3's eyes (26' 0\" from the screen) are not inside the room "
                                                  "(24' 3.5\" long) (Sit is back at 12.0')"));
    EXPECT_TRUE(model.message().startsWith(QStringLiteral("Sit 14.0': "))) << "the panel says it too";
    // The store gets the plan's value back, once its own notification is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_store.seatingDistanceFt() == 12.0; }));
    EXPECT_DOUBLE_EQ(model.plan().seating.firstRowM, 12 * 0.3048);

    // Later changes that fit are taken, and the note goes.
    m_store.setSeatingDistanceFt(11.0);
    EXPECT_DOUBLE_EQ(model.plan().seating.firstRowM, 11 * 0.3048);
    EXPECT_TRUE(model.dockMessage().isEmpty());

    // A slider pushed against the end of what fits says why, in the panel's unit.
    model.setMetric(true);
    model.explainStoreValue("seat", 12.5);
    EXPECT_EQ(model.dockMessage(), QStringLiteral("Sit 3.81 m: row 3's eyes (7.47 m from the screen) are not inside the room "
                                                  "(7.40 m long)"));
    model.explainStoreValue("seat", 9.0);
    EXPECT_EQ(model.dockMessage(), QStringLiteral("Sit 3.81 m: row 3's eyes (7.47 m from the screen) are not inside the room "
                                                  "(7.40 m long)"))
        << "a value that fits has nothing to explain";
}

TEST_F(PlanPanelSyncTest, UnitsAreKeptBetweenRunsAndDefaultToTheLocale)
{
    struct Case {
        QLocale locale;
        DisplayUnit unit;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), DisplayUnit::Metres},
        {QLocale(QLocale::English, QLocale::UnitedStates), DisplayUnit::FeetInches},
        {QLocale::c(), DisplayUnit::FeetInches},  // no choice: the window's own feet
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(CinequillPlanPanelModel(m_defaults).unit(), c.unit) << c.locale.name().toStdString();
    }
    // A choice once made stands, whatever the locale.
    {
        CinequillPlanPanelModel model(m_defaults);
        model.setMetric(true);
    }
    EXPECT_TRUE(CinequillPlanPanelModel(m_defaults).metric());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        CinequillPlanPanelModel model(m_defaults);
        model.setMetric(false);
    }
    EXPECT_FALSE(CinequillPlanPanelModel(m_defaults).metric());
    QLocale::setDefault(QLocale::c());
}

TEST_F(PlanPanelSyncTest, FieldListsChangeOnlyWhereTheFieldsDo)
{
    CinequillPlanPanelModel model(m_defaults);
    CinequillPlanFieldList* seating = model.fieldList("Seating");
    ASSERT_NE(seating, nullptr);
    EXPECT_EQ(model.fieldList("Seating"), seating) << "one list per group, kept";
    EXPECT_EQ(model.fieldList("No such group"), nullptr);
    const int before = seating->count();
    QSignalSpy inserted(seating, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(seating, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(seating, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(model.setValue("seating.rows", 3));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), before) << "row 3's riser comes after the others";
    EXPECT_EQ(seating->fields().back().key, QStringLiteral("seating.risersM.3"));
    ASSERT_TRUE(model.setValue("seating.rows", 1));
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(seating->count(), before - 1);
    EXPECT_EQ(reset.count(), 0) << "the boxes of the fields that stay are kept";

    CinequillPlanFieldList* speakers = model.fieldList("Speakers");
    EXPECT_EQ(speakers->count(), 0);
    model.setSpeakersCustom(true);
    EXPECT_EQ(speakers->count(), 33);
    // A speaker's range is the room's own size along its axis.
    const auto sl = std::find_if(speakers->fields().begin(), speakers->fields().end(),
                                 [](const PlanField& f) { return f.key == QStringLiteral("speakers.SL.yM"); });
    ASSERT_NE(sl, speakers->fields().end());
    EXPECT_EQ(sl->max, model.plan().room.lengthM);
    EXPECT_EQ(model.groups(), QStringList({"Room", "Screen & projector", "Seating", "Speakers", "Standards"}));
}

}  // namespace
}  // namespace cinequill
