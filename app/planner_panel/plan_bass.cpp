// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_bass.h"

#include "planner/bass_text.h"
#include "planner_panel/plan_units.h"

#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace cinequill {
namespace {

// Two decimal places and the unit, the form every figure row and sentence uses.
QString decibels(double value)
{
    return formatNumber(value, 2) + QStringLiteral(" dB");
}

// Where a subwoofer stands, as a tape measure reads it.
QString placeWords(const planner::PlanSubwoofer& sub, DisplayUnit unit)
{
    // The arguments go in the order y, x, z: yM is read out as the distance from the screen wall,
    // xM from the left wall and zM as the height.
    return QStringLiteral("%1 from the screen wall, %2 from the left wall, %3 above the floor")
        .arg(formatLength(sub.yM, unit), formatLength(sub.xM, unit), formatLength(sub.zM, unit));
}

// The four figures in words, for a sentence.
QString figureWords(const planner::BassFigures& f, bool withMlp)
{
    // Spread, range and mean always; the main listening position's deviation only when asked, as
    // the placements want it and the suggestions do not.
    QString words = QStringLiteral("spread between seats %1, loudest minus quietest seat %2, mean level %3")
                        .arg(decibels(f.spatialStdDb), decibels(f.maxMinusMinDb), decibels(f.meanLevelDb));
    if (withMlp)
        words += QStringLiteral(", main listening position's deviation ") + decibels(f.mlpDeviationDb);
    return words;
}

// The same, short, for a row on screen.
QString figureValues(const planner::BassFigures& f, bool withMlp)
{
    QString values = QStringLiteral("spread %1 · max − min %2 · mean %3")
                         .arg(decibels(f.spatialStdDb), decibels(f.maxMinusMinDb), decibels(f.meanLevelDb));
    if (withMlp)
        values += QStringLiteral(" · MLP ") + decibels(f.mlpDeviationDb);
    return values;
}

// Seats hear a room and a seating; the subwoofers are left out, so moving one does not count as
// new listeners and does not restart the placement search.
bool sameListeners(const planner::Plan& a, const planner::Plan& b)
{
    return a.room == b.room && a.seating == b.seating;
}

}  // namespace

// Each task starts by stopping the last, so one thread is enough and two never run at once.
CinequillPlanBass::CinequillPlanBass(QObject* parent) : QObject(parent)
{
    // One search at a time: a stopped one ends within milliseconds and the next waits for it.
    m_pool.setMaxThreadCount(1);
}

CinequillPlanBass::~CinequillPlanBass()
{
    // Stopping first lets a running task end early instead of making the wait sit through all of
    // it.
    m_stop.request_stop();
    m_pool.waitForDone();
}

void CinequillPlanBass::setPlanModel(CinequillPlanPanelModel* model)
{
    // Setting the same model again neither signals nor works anything out again.
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Only planChanged is followed; levels and placements are brought up to date at once for the
    // new model.
    if (m_model)
        connect(m_model, &CinequillPlanPanelModel::planChanged, this, &CinequillPlanBass::follow);
    emit planModelChanged();
    follow();
}

DisplayUnit CinequillPlanBass::unit() const
{
    // Without a model, lengths are written in metres.
    return m_model ? m_model->unit() : DisplayUnit::Metres;
}

// Runs on every plan change and decides what must be worked out again: levels when the seats or
// the subwoofers differ from those they were last worked out for, placements only when the room or
// seating does.
void CinequillPlanBass::follow()
{
    if (!m_model)
        return;
    const planner::Plan& plan = m_model->plan();
    bool levelsOffThread = false;
    // When the seats match, m_levelsFor is sure to be set, so the check on the next line may read
    // its subwoofers.
    const bool sameSeats = m_levelsFor && sameListeners(*m_levelsFor, plan);
    if (!sameSeats || m_levelsFor->subwoofers != plan.subwoofers) {
        m_axialModes = planner::axialModes(plan.room);
        m_levelsFor = plan;
        const double volume = plan.room.lengthM * plan.room.widthM * plan.room.heightM;
        // A 6 × 5 × 2.5 m room (75 m³) is worked out here and now; a 20 × 15 × 8 m hall (2,400 m³)
        // goes to the thread.
        if (volume <= kVolumeAtOnceM3) {
            m_levels = planner::computeBass(plan);
            m_axes = planner::bassAxes(*m_levels);
            m_levelsPending = false;
        } else {
            // A moved subwoofer's levels replace the ones on show when they arrive; a new room's
            // or seating's lines would not match the old ones.
            if (!sameSeats)
                m_levels.reset();
            m_levelsPending = levelsOffThread = true;
        }
    }
    const bool newListeners = !m_placementsFor || !sameListeners(*m_placementsFor, plan);
    // Cases: new listeners in a large room pass levels and placements; in a small one only
    // placements; a moved subwoofer in a large room passes levels, and placements only if an
    // earlier search is still running, since this start stops it.
    if (newListeners)
        m_placementsFor = plan;
    // Starting a task stops the one running, so the new one takes over whatever that had left.
    if (newListeners || levelsOffThread)
        startSearch(m_levelsPending, newListeners || m_searching);
    // The units may have changed too: the texts are rebuilt every time (they are cheap).
    rebuildTexts();
    // The revision changes on every call, even when nothing was worked out again, so the unit's
    // texts are redrawn too.
    ++m_revision;
    emit levelsChanged();
    emit placementsChanged();
}

void CinequillPlanBass::startSearch(bool levels, bool placements)
{
    // A stop_source cannot be reset once stopped, so the stopped one is replaced by a new one
    // whose token goes to the new task.
    m_stop.request_stop();
    m_stop = std::stop_source();
    // A result queued before the stop reached its task still arrives; its old generation makes the
    // interface's thread drop it.
    const int generation = ++m_searchGeneration;
    // Placements are cleared only when they are to be searched, so a levels-only task leaves the
    // shown ones in place.
    if (placements) {
        m_placements.clear();
        m_suggestions.clear();
        m_searching = true;
    }
    // The destructor waits for this task, so `this` lives while it runs and while what it hands
    // back to the interface's thread is queued.
    m_pool.start([this, plan = m_model->plan(), levels, placements, stop = m_stop.get_token(), generation] {
        // The task holds its own copy of the plan, so the model can change while it runs.
        if (levels) {
            auto bass = planner::computeBass(plan, stop);
            // With no levels the task ends here, and the placements are not searched either.
            if (!bass)
                return;
            auto axes = planner::bassAxes(*bass);
            QMetaObject::invokeMethod(
                this,
                [this, generation, bass = std::move(bass), axes = std::move(axes)]() mutable {
                    // The generation is read on the interface's thread, the only one that raises
                    // it, so the comparison needs no lock.
                    if (generation != m_searchGeneration)
                        return;
                    m_levels = std::move(bass);
                    m_axes = std::move(axes);
                    m_levelsPending = false;
                    rebuildTexts();
                    ++m_revision;
                    emit levelsChanged();
                },
                Qt::QueuedConnection);
        }
        if (!placements)
            return;
        auto standard = planner::standardPlacements(plan, stop);
        // The stop is checked between the two long steps, so a newer plan leaves half a search
        // behind rather than a stale one.
        if (stop.stop_requested())
            return;
        auto suggestions = planner::suggestSubwoofers(plan, stop);
        if (stop.stop_requested())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, standard = std::move(standard), suggestions = std::move(suggestions)]() mutable {
                if (generation != m_searchGeneration)
                    return;
                m_placements = std::move(standard);
                m_suggestions = std::move(suggestions);
                m_searching = false;
                rebuildTexts();
                emit placementsChanged();
            },
            Qt::QueuedConnection);
    });
}

// Results reach the object through queued calls, so after this the event loop must still run
// before they are shown.
void CinequillPlanBass::waitForSearch()
{
    m_pool.waitForDone();
}

void CinequillPlanBass::rebuildTexts()
{
    const DisplayUnit u = unit();
    // Subwoofers are titled from 1 while their "index" counts from 0, the index the editing
    // methods take.
    const auto subs = m_model ? planner::effectiveSubwoofers(m_model->plan()) : std::vector<planner::PlanSubwoofer>{};
    m_subwooferRows.clear();
    for (std::size_t i = 0; i < subs.size(); ++i) {
        const auto& s = subs[i];
        const QString title = QStringLiteral("Subwoofer %1").arg(i + 1);
        m_subwooferRows.append(QVariantMap{
            {QStringLiteral("index"), static_cast<int>(i)},
            {QStringLiteral("title"), title},
            {QStringLiteral("inverted"), s.polarity < 0},
            {QStringLiteral("sentence"), QStringLiteral("%1: %2, gain %3 dB, delay %4 ms, polarity %5")
                                             .arg(title, placeWords(s, u), formatNumber(s.gainDb, 1),
                                                  formatNumber(s.delayMs, 1),
                                                  s.polarity < 0 ? QStringLiteral("inverted") : QStringLiteral("normal"))}});
    }

    m_figureRows.clear();
    if (m_levels) {
        const auto& f = m_levels->figures;
        // Four rows in a fixed order, the same order as the figure words.
        const std::pair<QString, double> figures[] = {
            {QStringLiteral("Spread between seats"), f.spatialStdDb},
            {QStringLiteral("Loudest minus quietest seat"), f.maxMinusMinDb},
            {QStringLiteral("Mean level"), f.meanLevelDb},
            {QStringLiteral("Main listening position's deviation"), f.mlpDeviationDb},
        };
        for (const auto& [label, value] : figures)
            m_figureRows.append(QVariantMap{{QStringLiteral("label"), label},
                                            {QStringLiteral("value"), decibels(value)},
                                            {QStringLiteral("sentence"),
                                             label + QStringLiteral(" over 20–80 Hz: ") + decibels(value)}});
    }

    std::vector<planner::BassPlacement> sorted = m_placements;
    // A stable sort, so placements with equal spread keep the order the search gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.figures.spatialStdDb < b.figures.spatialStdDb;
    });
    m_placementRows.clear();
    for (const auto& p : sorted) {
        const QString name = QString::fromStdString(p.name);
        m_placementRows.append(QVariantMap{{QStringLiteral("name"), name},
                                           {QStringLiteral("values"), figureValues(p.figures, true)},
                                           {QStringLiteral("sentence"), name + QStringLiteral(": ") +
                                                                            figureWords(p.figures, true)}});
    }

    m_suggestionRows.clear();
    for (std::size_t i = 0; i < m_suggestions.size(); ++i) {
        const auto& s = m_suggestions[i];
        const int count = static_cast<int>(s.subwoofers.size());
        QStringList places, shortPlaces;
        for (std::size_t j = 0; j < s.subwoofers.size(); ++j) {
            places.append(QStringLiteral("subwoofer %1 at %2").arg(j + 1).arg(placeWords(s.subwoofers[j], u)));
            // Short positions give only the distances from the screen wall and from the left wall,
            // written "y / x"; the height is left to the sentence.
            shortPlaces.append(formatLength(s.subwoofers[j].yM, u) + QStringLiteral(" / ") +
                               formatLength(s.subwoofers[j].xM, u));
        }
        const QString title = count == 1 ? QStringLiteral("1 subwoofer") : QStringLiteral("%1 subwoofers").arg(count);
        m_suggestionRows.append(QVariantMap{
            {QStringLiteral("index"), static_cast<int>(i)},
            {QStringLiteral("count"), count},
            {QStringLiteral("title"), title},
            {QStringLiteral("values"), figureValues(s.figures, false)},
            {QStringLiteral("positions"), QStringLiteral("from the screen wall / left wall: ") +
                                              shortPlaces.join(QStringLiteral(", "))},
            {QStringLiteral("sentence"), QStringLiteral("Suggestion, %1: %2; %3")
                                             .arg(title, figureWords(s.figures, false), places.join(QStringLiteral("; ")))}});
    }

    // While a large room's first levels are pending, the plot is described by the same words it
    // draws in their place.
    if (!m_levels) {
        m_plotDescription = QStringLiteral("Working out the bass of this large room…");
    } else {
        QStringList modes;
        for (const auto& mode : m_axialModes)
            modes.append(formatNumber(mode.frequencyHz, 1));
        const auto& f = m_levels->figures;
        m_plotDescription =
            QStringLiteral("Bass level at %1 seats and the main listening position (bold) from 20 to 200 Hz, one "
                           "line each. Over 20 to 80 Hz (shaded) the seats spread %2 and the loudest is %3 above the "
                           "quietest. Axial modes at %4 Hz.")
                .arg(m_levels->seats.size())
                .arg(decibels(f.spatialStdDb), decibels(f.maxMinusMinDb), modes.join(QStringLiteral(", ")));
    }
}

bool CinequillPlanBass::canAdd() const
{
    // The count is of effective subwoofers, so a plan with none counts the default one.
    return m_model && planner::effectiveSubwoofers(m_model->plan()).size() < planner::kMaxSubwoofers;
}

QString CinequillPlanBass::limits() const
{
    return QString::fromUtf8(planner::kBassLimits);
}

// Edits a copy of the plan, so nothing changes unless the model's setPlan takes it; its result is
// passed back.
bool CinequillPlanBass::applySubwoofers(std::vector<planner::PlanSubwoofer> subs)
{
    if (!m_model)
        return false;
    planner::Plan candidate = m_model->plan();
    candidate.subwoofers = std::move(subs);
    return m_model->setPlan(candidate);
}

bool CinequillPlanBass::addSubwoofer()
{
    if (!m_model || !canAdd())
        return false;
    auto subs = planner::effectiveSubwoofers(m_model->plan());
    const auto& room = m_model->plan().room;
    // Half the width, 0.25 short of the length, 0.25 up: in a room 4 m wide and 6 m long the
    // values are 2, 5.75 and 0.25.
    subs.push_back({room.widthM / 2, room.lengthM - 0.25, 0.25});
    return applySubwoofers(std::move(subs));
}

bool CinequillPlanBass::removeSubwoofer(int index)
{
    if (!m_model)
        return false;
    auto subs = planner::effectiveSubwoofers(m_model->plan());
    // At least one subwoofer stays: with one, removing fails.
    if (subs.size() < 2 || index < 0 || static_cast<std::size_t>(index) >= subs.size())
        return false;
    subs.erase(subs.begin() + index);
    return applySubwoofers(std::move(subs));
}

bool CinequillPlanBass::setInverted(int index, bool inverted)
{
    if (!m_model)
        return false;
    auto subs = planner::effectiveSubwoofers(m_model->plan());
    if (index < 0 || static_cast<std::size_t>(index) >= subs.size())
        return false;
    // Polarity is kept as -1 or 1, and rows read any negative value as inverted.
    subs[static_cast<std::size_t>(index)].polarity = inverted ? -1 : 1;
    return applySubwoofers(std::move(subs));
}

bool CinequillPlanBass::useSuggestion(int index)
{
    // Indexes the suggestions as last received, the list the suggestion rows were built from.
    if (index < 0 || static_cast<std::size_t>(index) >= m_suggestions.size())
        return false;
    return applySubwoofers(m_suggestions[static_cast<std::size_t>(index)].subwoofers);
}

QString CinequillPlanBass::lineName(int line) const
{
    // Lines run from 0 to the seat count; the line one past the last seat is the main listening
    // position.
    if (!m_levels || line < 0 || static_cast<std::size_t>(line) > m_levels->seats.size())
        return {};
    if (static_cast<std::size_t>(line) < m_levels->seats.size()) {
        const auto& seat = m_levels->seats[static_cast<std::size_t>(line)];
        return QStringLiteral("Row %1, seat %2").arg(seat.row).arg(seat.seat);
    }
    return QStringLiteral("Main listening position");
}

// `frequency` is an index into frequenciesHz, not a value in hertz; the line range is the same as
// lineName's.
QString CinequillPlanBass::reading(int line, int frequency) const
{
    if (!m_levels || line < 0 || static_cast<std::size_t>(line) > m_levels->seats.size() || frequency < 0 ||
        static_cast<std::size_t>(frequency) >= m_levels->frequenciesHz.size())
        return {};
    const auto index = static_cast<std::size_t>(frequency);
    const std::vector<double>* levels = static_cast<std::size_t>(line) < m_levels->seats.size()
                                            ? &m_levels->seats[static_cast<std::size_t>(line)].levelsDb
                                            : &m_levels->mlpLevelsDb;
    return QStringLiteral("%1 at %2 Hz: %3 dB")
        .arg(lineName(line), formatNumber(m_levels->frequenciesHz[index], 1), formatNumber((*levels)[index], 1));
}

}  // namespace cinequill
