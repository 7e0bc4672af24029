// SPDX-License-Identifier: GPL-3.0-or-later
//
// The Plan panel model's speaker layout, the screen's transparency and the seat picked out in
// the plan view.
#include "planner_panel/plan_panel_model.h"
#include "planner_panel/plan_speaker_layout.h"

namespace cinequill {

QStringList CinequillPlanPanelModel::speakerLayouts() const
{
    return speakerLayoutNames();
}

QString CinequillPlanPanelModel::speakerLayout() const
{
    return speakerLayoutName(m_plan.speakerLayout);
}

void CinequillPlanPanelModel::setSpeakerLayout(const QString& name)
{
    // layoutFromName gives no value for an unknown name; the message then lists every accepted
    // name, and returning before apply leaves the plan as it was.
    const std::optional<planner::SpeakerLayout> layout = planner::layoutFromName(name.toStdString());
    if (!layout) {
        say(QStringLiteral("Speaker layout: \"%1\" is not one of %2").arg(name, speakerLayoutNames().join(QStringLiteral(", "))),
            true);
        return;
    }
    apply(withSpeakerLayout(m_plan, *layout), false, QStringLiteral("Speaker layout"));
}

void CinequillPlanPanelModel::setScreenTransparent(bool transparent)
{
    // The flag is set on a copy so apply gets a whole candidate plan; m_plan changes only through
    // apply.
    planner::Plan candidate = m_plan;
    candidate.screen.acousticallyTransparent = transparent;
    apply(candidate, false, QStringLiteral("Acoustically transparent"));
}

int CinequillPlanPanelModel::selectedSeat() const
{
    // The index is checked against the current report's seats, so an index past a shrunken report
    // reads as -1 without being reset.
    return m_selectedSeat >= 0 && m_selectedSeat < static_cast<int>(m_report.seats.size()) ? m_selectedSeat : -1;
}

void CinequillPlanPanelModel::setSelectedSeat(int seat)
{
    // Any index outside the report's seats becomes -1 (none), and an unchanged value returns
    // early, so selectedSeatChanged fires only on a real change.
    const int wanted = seat >= 0 && seat < static_cast<int>(m_report.seats.size()) ? seat : -1;
    if (wanted == m_selectedSeat)
        return;
    m_selectedSeat = wanted;
    emit selectedSeatChanged();
}

}  // namespace cinequill
