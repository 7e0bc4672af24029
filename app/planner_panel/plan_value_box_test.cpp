// SPDX-License-Identifier: GPL-3.0-or-later
// A field's spin box as the panel shows it and a screen reader reads and sets it: its value,
// range and step in the panel's unit, its text as shown and in words, the plan's refusals
// leaving the plan's value, and the same through its accessible interface.
#include "core/testing/qt_application.h"
#include "core/testing/scratch_directory.h"
#include "planner_panel/plan_panel_model.h"
#include "planner_panel/plan_value_box.h"
#include "store/local_defaults_store.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>

namespace cinequill {
namespace {

class PlanValueBoxTest : public ::testing::Test {
protected:
    PlanValueBoxTest()
    {
        korvana::testing::qtApplication<QGuiApplication>();
        m_box.setPlanModel(&m_model);
    }

    korvana::testing::ScratchDirectory m_dir{"plan-value-box"};
    korvana::KorvanaLocalDefaultsStore m_defaults{m_dir / "defaults.sqlite3"};
    CinequillPlanPanelModel m_model{m_defaults};
    CinequillPlanValueBox m_box;
};

TEST_F(PlanValueBoxTest, ShowsValuesInThePanelsUnit)
{
    struct Case {
        const char* key;
        bool metric;
        double value, minimum, maximum, step;  // feet for lengths in feet and inches
        const char* text;
        const char* spoken;
    };
    const Case cases[] = {
        {"room.lengthM", true, 7.40, 1, 40, 0.01, "7.40 m", "7.40 metres"},
        // 7.4 m is 291.34", shown to the half inch; 1 m is 39.37", 40 m 1574.8".
        {"room.lengthM", false, 291.5 / 12, 39.5 / 12, 1575.0 / 12, 1.0 / 24, "24' 3.5\"", "24 feet 3.5 inches"},
        {"seating.headAboveEyeM", false, 4.5 / 12, 0, 19.5 / 12, 1.0 / 24, "4.5\"", "4.5 inches"},
        {"seating.rowPitchM", false, 6, 12.0 / 12, 197.0 / 12, 1.0 / 24, "6' 0\"", "6 feet"},
        {"screen.diagonalIn", true, 135, 20, 400, 1, "135 in", "135 inches"},
        {"screen.aspect", false, 1.78, 1, 3, 0.01, "1.78 : 1", "1.78 to 1"},
        {"seating.rows", true, 2, 1, 4, 1, "2", "2"},
    };
    for (const Case& c : cases) {
        m_model.setMetric(c.metric);
        m_box.setKey(QString::fromLatin1(c.key));
        EXPECT_DOUBLE_EQ(m_box.value(), c.value) << c.key;
        EXPECT_DOUBLE_EQ(m_box.minimumValue(), c.minimum) << c.key;
        EXPECT_DOUBLE_EQ(m_box.maximumValue(), c.maximum) << c.key;
        EXPECT_DOUBLE_EQ(m_box.stepSize(), c.step) << c.key;
        EXPECT_EQ(m_box.text().toStdString(), c.text) << c.key;
        EXPECT_EQ(m_box.spokenText().toStdString(), c.spoken) << c.key;
        EXPECT_EQ(m_box.label(), m_model.fieldLabel(m_box.key()));
    }
}

TEST_F(PlanValueBoxTest, TakesValuesToItsStepAndLeavesRefusedOnes)
{
    m_box.setKey(QStringLiteral("seating.rowPitchM"));
    m_model.setMetric(false);
    // 5' 3.3" is taken to the half inch: 5' 3.5".
    EXPECT_TRUE(m_box.setValue(5 + 3.3 / 12));
    EXPECT_DOUBLE_EQ(m_model.plan().seating.rowPitchM, 63.5 * 0.0254);
    EXPECT_EQ(m_box.text(), QStringLiteral("5' 3.5\""));
    EXPECT_TRUE(m_box.stepBy(2));
    EXPECT_EQ(m_box.text(), QStringLiteral("5' 4.5\""));
    // Past the range: held to its end. Further than the room allows: refused, plan kept.
    EXPECT_FALSE(m_box.setValue(1000));
    EXPECT_EQ(m_box.text(), QStringLiteral("5' 4.5\""));
    EXPECT_TRUE(m_model.messageIsError());
    EXPECT_TRUE(m_model.message().startsWith(QStringLiteral("Row pitch: "))) << m_model.message().toStdString();
    // Typed text in either unit.
    m_model.setMetric(true);
    EXPECT_TRUE(m_box.setText(QStringLiteral("5' 6\"")));
    EXPECT_EQ(m_box.text(), QStringLiteral("1.68 m"));
    EXPECT_FALSE(m_box.setText(QStringLiteral("wide")));
    EXPECT_EQ(m_model.message(), QStringLiteral("Row pitch: \"wide\" is not a length"));
}

TEST_F(PlanValueBoxTest, AScreenReaderReadsAndSetsTheValueInTheShownUnit)
{
    m_model.setMetric(true);
    m_box.setKey(QStringLiteral("room.lengthM"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&m_box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::SpinBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Length (screen wall to back wall)"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("7.40 metres"));
    QAccessibleValueInterface* value = iface->valueInterface();
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_TRUE(value && text && iface->actionInterface());
    EXPECT_EQ(value->currentValue().toDouble(), 7.40);
    EXPECT_EQ(value->minimumValue().toDouble(), 1.0);
    EXPECT_EQ(value->maximumValue().toDouble(), 40.0);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 0.01);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("7.40 m"));

    value->setCurrentValue(8.25);
    EXPECT_DOUBLE_EQ(m_model.plan().room.lengthM, 8.25);
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(m_model.plan().room.lengthM, 8.26);
    // The units switch: the same length, now in feet.
    m_model.setMetric(false);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 325.0 / 12);  // 8.26 m is 325.2"
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("27' 1\""));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("27 feet 1 inch"));
    // A value the room cannot take leaves the plan's.
    value->setCurrentValue(5.0);
    EXPECT_DOUBLE_EQ(m_model.plan().room.lengthM, 8.26);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 325.0 / 12);
}

}  // namespace
}  // namespace cinequill
