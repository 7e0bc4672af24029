// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillPlanBass: the bass at every seat for the Plan panel. It follows the panel's plan:
// every seat's level with the plan's subwoofers is worked out again at once when the room, the
// seats or a subwoofer change (a few milliseconds, so a dragged subwoofer redraws within a
// frame); the standard placements and the suggested ones, which depend on the room and the seats
// only, come from a search on a thread of its own, and a newer room or seating stops an older
// search. A room larger than a home cinema has more modes (about 13 a cubic metre), up to
// seconds of work in a hall: its levels are worked out on that thread as well, and a newer plan
// stops them the same way. It also edits the plan's subwoofers (add, remove, polarity, a suggestion's "Use");
// their positions, gains and delays are the plan's fields ("subwoofers.1.xM", …). Every row is
// handed out with a sentence a screen reader reads for it.
//
//   CinequillPlanBass { id: bass; planModel: model }
//   bass.figures[0].sentence      // "Spread between seats over 20–80 Hz: 4.36 dB"
//   bass.useSuggestion(1)         // the plan takes the suggested two subwoofers
#pragma once

#include "planner/bass.h"
#include "planner/bass_plot.h"
#include "planner_panel/plan_panel_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>
#include <vector>

namespace cinequill {

class CinequillPlanBass : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(cinequill::CinequillPlanPanelModel* planModel READ planModel WRITE setPlanModel NOTIFY planModelChanged FINAL)
    // False while a large room's levels are first worked out (a new room or seating).
    Q_PROPERTY(bool modelled READ modelled NOTIFY levelsChanged FINAL)
    Q_PROPERTY(int revision READ revision NOTIFY levelsChanged FINAL)
    // {index, title, sentence, inverted}, one per subwoofer (the default one while the plan has none).
    Q_PROPERTY(QVariantList subwoofers READ subwoofers NOTIFY levelsChanged FINAL)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY levelsChanged FINAL)
    // {label, value, sentence}: spread, loudest minus quietest, mean level, MLP deviation.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY levelsChanged FINAL)
    // The standard placements, lowest spread first: {name, values, sentence}.
    Q_PROPERTY(QVariantList placements READ placements NOTIFY placementsChanged FINAL)
    // For 1 to 4 subwoofers: {index, count, values, positions, sentence}.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY placementsChanged FINAL)
    // The search for the current room and seats has not finished.
    Q_PROPERTY(bool searching READ searching NOTIFY placementsChanged FINAL)
    // The plot in words, for its accessible description.
    Q_PROPERTY(QString plotDescription READ plotDescription NOTIFY levelsChanged FINAL)
    Q_PROPERTY(QString limits READ limits CONSTANT FINAL)

public:
    explicit CinequillPlanBass(QObject* parent = nullptr);
    ~CinequillPlanBass() override;

    CinequillPlanPanelModel* planModel() const { return m_model; }
    void setPlanModel(CinequillPlanPanelModel* model);
    bool modelled() const { return m_levels.has_value(); }
    int revision() const { return m_revision; }
    QVariantList subwoofers() const { return m_subwooferRows; }
    bool canAdd() const;
    QVariantList figures() const { return m_figureRows; }
    QVariantList placements() const { return m_placementRows; }
    QVariantList suggestions() const { return m_suggestionRows; }
    bool searching() const { return m_searching; }
    QString plotDescription() const { return m_plotDescription; }
    QString limits() const;

    // Another subwoofer at the back wall's middle; false (and the panel says why) when the plan
    // cannot take it.
    Q_INVOKABLE bool addSubwoofer();
    Q_INVOKABLE bool removeSubwoofer(int index);
    Q_INVOKABLE bool setInverted(int index, bool inverted);
    // The plan's subwoofers become the suggestion's.
    Q_INVOKABLE bool useSuggestion(int index);

    // For the plot: the levels (nothing while a large room's are worked out), the axes and the
    // axial modes.
    const std::optional<planner::BassReport>& levels() const { return m_levels; }
    const planner::BassAxes& axes() const { return m_axes; }
    const std::vector<planner::AxialMode>& axialModes() const { return m_axialModes; }
    // "Row 1, seat 2" or "Main listening position" for a line of the plot (seats, then the MLP).
    QString lineName(int line) const;
    // "Row 1, seat 2 at 45.3 Hz: 3.2 dB".
    QString reading(int line, int frequency) const;

    // Waits for the search running now, if any, to end (tests).
    void waitForSearch();

    // A room of more cubic metres than this (about 4,000 modes, some 5 ms a sum at 24 seats) has
    // its levels worked out off the interface's thread; while a moved subwoofer's are, the
    // previous levels stay on show.
    static constexpr double kVolumeAtOnceM3 = 300;

signals:
    void planModelChanged();
    void levelsChanged();
    void placementsChanged();

private:
    void follow();
    void rebuildTexts();
    // Levels: the plan's levels too (a large room's); placements: the standard placements and
    // the suggestions.
    void startSearch(bool levels, bool placements);
    bool applySubwoofers(std::vector<planner::PlanSubwoofer> subs);
    DisplayUnit unit() const;

    QPointer<CinequillPlanPanelModel> m_model;
    // What the levels and the placements were worked out for.
    std::optional<planner::Plan> m_levelsFor;
    std::optional<planner::Plan> m_placementsFor;
    std::optional<planner::BassReport> m_levels;
    planner::BassAxes m_axes;
    std::vector<planner::AxialMode> m_axialModes;
    std::vector<planner::BassPlacement> m_placements;
    std::vector<planner::BassPlacement> m_suggestions;
    bool m_searching = false;
    bool m_levelsPending = false;
    int m_revision = 0;
    int m_searchGeneration = 0;
    std::stop_source m_stop;
    QThreadPool m_pool;

    QVariantList m_subwooferRows;
    QVariantList m_figureRows;
    QVariantList m_placementRows;
    QVariantList m_suggestionRows;
    QString m_plotDescription;
};

}  // namespace cinequill
