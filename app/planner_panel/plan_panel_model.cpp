// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_panel_model.h"

#include "core/decimal_text.h"
#include "core/regular_file.h"
#include "planner/cad/dxf_drawing.h"
#include "planner/cad/gltf_model.h"
#include "planner/plan_json.h"
#include "planner/sheet/drawing_svg.h"
#include "planner/sheet/mounting_sheet.h"
#include "planner_panel/plan_fields.h"
#include "planner_panel/plan_file_io.h"
#include "planner_panel/plan_messages.h"
#include "planner_panel/plan_report_rows.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QDir>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <limits>

namespace cinequill {
namespace {

// Category for the warning that setAsideStoredPlan logs once the move is done; logging rules can
// switch it on or off by this name.
Q_LOGGING_CATEGORY(lcPlanPanel, "cinequill.plan")

QString fromStd(const std::string& text)
{
    // Decodes the full length of the std::string as UTF-8, not up to a null byte; planner reader
    // and writer errors reach the messages through here.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The only two texts restore() accepts under kUnitsKey; any other stored text leaves the locale's
// default unit in place.
const QString kMetresText = QStringLiteral("metres");
const QString kFeetText = QStringLiteral("feet");

}  // namespace

// Hands the process-wide defaults store to the other constructor, so both share one setup.
CinequillPlanPanelModel::CinequillPlanPanelModel(QObject* parent)
    : CinequillPlanPanelModel(korvana::KorvanaLocalDefaultsStore::shared(), parent)
{
}

// m_unit starts from the locale; restore() below may replace it with the stored choice.
CinequillPlanPanelModel::CinequillPlanPanelModel(korvana::KorvanaKeyValueStore& defaults, QObject* parent)
    : QObject(parent), m_defaults(&defaults), m_unit(defaultDisplayUnit(QLocale()))
{
    // A drag writes many plans a second; the defaults store gets the last one a moment later.
    m_persistTimer.setSingleShot(true);
    // Each accepted edit restarts this single-shot timer, so edits closer together than 300 ms
    // give one write. Example: edits at 0, 100 and 250 ms are written once, at 550 ms.
    m_persistTimer.setInterval(300);
    connect(&m_persistTimer, &QTimer::timeout, this, &CinequillPlanPanelModel::persistNow);
    // restore() may replace m_plan, so it must run before the report and rows are built, which
    // then describe the restored plan.
    restore();
    m_report = planner::computeReport(m_plan);
    rebuildRows();
}

CinequillPlanPanelModel::~CinequillPlanPanelModel()
{
    // A set-aside move still running is waited for. Its result decides whether the final write
    // below may touch kDefaultsKey.
    if (m_settingAside.isValid()) {
        m_settingAside.waitForFinished();
        // A failed move leaves the broken plan under the key, so persistNow() then writes nothing.
        m_keepStoredPlan = !m_settingAside.result();
    }
    // A write still waiting on the timer happens now, so an edit made less than 300 ms before the
    // model goes away is kept.
    if (m_persistTimer.isActive())
        persistNow();
}

void CinequillPlanPanelModel::restore()
{
    // A missing units value changes nothing; the locale's unit stays.
    if (const std::optional<std::string> units = m_defaults->data(kUnitsKey)) {
        if (*units == kMetresText.toStdString())
            m_unit = DisplayUnit::Metres;
        else if (*units == kFeetText.toStdString())
            m_unit = DisplayUnit::FeetInches;
    }
    // Read only up to the size a plan can have: a stored value far past it is not a plan, and
    // reading it whole could take the machine's memory before the window even shows.
    const korvana::KorvanaKeyValueStore::BoundedData stored = m_defaults->dataAtMost(kDefaultsKey, kMaxPlanFileBytes);
    using Found = korvana::KorvanaKeyValueStore::BoundedData::Found;
    // No stored plan: the default plan stays and m_restored stays false, so setStore() later pulls
    // the window's values in.
    if (stored.found == Found::nothing)
        return;
    // The bytes were not read. The reason names the stored size and the limit.
    if (stored.found == Found::tooLarge) {
        setAsideStoredPlan(QStringLiteral("it is %1 bytes, larger than a plan can be (%2)")
                               .arg(stored.size)
                               .arg(QString::fromStdString(korvana::byteSizeText(kMaxPlanFileBytes))));
        return;
    }
    // Reads from the bounded bytes only. A value that does not parse, or is not a plan, comes back
    // without a plan and with an error text.
    planner::PlanReadResult read = planner::readPlanJson(stored.bytes);
    // The reader's error becomes the reason in the set-aside message.
    if (!read.plan) {
        setAsideStoredPlan(fromStd(read.error));
        return;
    }
    // m_restored makes setStore() push this plan's values into the store rather than pull the
    // store's values into the plan.
    m_plan = *read.plan;
    m_restored = true;
}

void CinequillPlanPanelModel::setAsideStoredPlan(const QString& why)
{
    // The key is kSetAsideKeyPrefix followed by the UTC time, to the second, in the
    // yyyyMMdd'T'HHmmss'Z' pattern.
    const QString aside = QString::fromLatin1(kSetAsideKeyPrefix)
                          + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString reason = QStringLiteral("The last plan could not be restored: %1. ").arg(why);
    // Nothing this run plans may overwrite it until it is out of the way.
    m_keepStoredPlan = true;
    // This first message goes out at once. The watcher's handler replaces it when the move ends.
    say(reason + QStringLiteral("It is being set aside; this is the default plan."), true);
    // The store rewrites a moved value whole, which for a huge one takes seconds: on a worker,
    // so the window shows at once.
    korvana::KorvanaKeyValueStore* defaults = m_defaults;
    // The future is kept in m_settingAside so the destructor can wait on it.
    m_settingAside = QtConcurrent::run([defaults, to = aside.toStdString()] { return defaults->moveData(kDefaultsKey, to); });
    // The watcher is parented to the model, so it cannot outlive it. deleteLater() frees it
    // earlier, once it has delivered its result.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, reason, aside] {
        watcher->deleteLater();
        const bool moved = watcher->result();
        // Only a successful move lifts the hold on kDefaultsKey. After a failure persistNow()
        // keeps skipping every write for the rest of the run.
        m_keepStoredPlan = !moved;
        const QString text =
            reason + (moved ? QStringLiteral("It is kept in the settings as %1; this is the default plan.").arg(aside)
                            : QStringLiteral("It could not be set aside, so it stays stored and changes made now are not kept."));
        qCWarning(lcPlanPanel).noquote() << text;
        say(text, true);
        // While the move ran, each timer shot found m_keepStoredPlan set and wrote nothing. A
        // revision above zero means something changed meanwhile, so the current plan is scheduled
        // for writing now.
        if (moved && m_revision > 0)  // edits made meanwhile
            m_persistTimer.start();
    });
    // The connection is made before the future is set, so the handler runs even when the move has
    // already finished.
    watcher->setFuture(m_settingAside);
}

void CinequillPlanPanelModel::setStore(CinequillStore* store)
{
    if (m_store == store)
        return;
    // Drops every connection from the old store to this model, not only the three made below.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        // All three signals lead to pullFromStore(), which reads all three values together. So a
        // change to one also re-reads the other two.
        connect(m_store, &CinequillStore::screenDiagonalInchesChanged, this, &CinequillPlanPanelModel::pullFromStore);
        connect(m_store, &CinequillStore::seatingDistanceFtChanged, this, &CinequillPlanPanelModel::pullFromStore);
        connect(m_store, &CinequillStore::throwRatioChanged, this, &CinequillPlanPanelModel::pullFromStore);
        // The user's own room, as last planned, comes back into the window; without one the
        // plan starts from the window's screen and seats.
        if (m_restored)
            pushToStore();
        else
            pullFromStore();
    }
    // Emitted after the push or pull, so anything bound to `store` sees it already in step with
    // the plan.
    emit storeChanged();
}

void CinequillPlanPanelModel::pushToStore()
{
    if (!m_store)
        return;
    // The store answers each of the three with a change signal; until all three are set, its
    // values are half ours and must not be read back.
    m_pushing = true;
    // The store holds the seat distance in feet and the plan holds it in metres. Each crossing
    // converts through kMetresPerFoot.
    m_store->setScreenDiagonalInches(m_plan.screen.diagonalIn);
    m_store->setSeatingDistanceFt(m_plan.seating.firstRowM / kMetresPerFoot);
    m_store->setThrowRatio(m_plan.projector.throwRatio);
    // Cleared only after the third setter, so the signals from the first two are ignored by
    // pullFromStore().
    m_pushing = false;
}

void CinequillPlanPanelModel::pullFromStore()
{
    // Signals raised by pushToStore()'s own setters end here. Reading back would mix old and new
    // values.
    if (!m_store || m_pushing)
        return;
    // Starts from the current plan, so only the three store values can differ.
    planner::Plan candidate = m_plan;
    candidate.screen.diagonalIn = m_store->screenDiagonalInches();
    candidate.seating.firstRowM = m_store->seatingDistanceFt() * kMetresPerFoot;
    candidate.projector.throwRatio = m_store->throwRatio();
    // The store's feet are the truth for the first row: a value that only differs from ours by
    // the rounding of the conversion back and forth is ours already.
    if (std::abs(candidate.seating.firstRowM - m_plan.seating.firstRowM) < 1e-9)
        candidate.seating.firstRowM = m_plan.seating.firstRowM;
    // After the rounding snap, an equal candidate means the store merely repeated our values.
    // Nothing is validated, applied or written.
    if (candidate == m_plan)
        return;
    if (const auto error = planner::validatePlan(candidate)) {
        // The store took a value the room cannot: it gets the plan's back, and the slider that
        // shows it says why. Not from inside the store's own notification, which others are
        // still hearing.
        const bool seat = candidate.seating.firstRowM != m_plan.seating.firstRowM;
        // A changed first row puts the blame on the "seat" slider. Any other difference, including
        // a changed throw ratio, is shown at "screen".
        const QString slider = seat ? QStringLiteral("seat") : QStringLiteral("screen");
        // The refused value in the slider's own unit: feet for the seat, inches for the screen.
        const double wanted = seat ? m_store->seatingDistanceFt() : m_store->screenDiagonalInches();
        const QString touched = (seat ? QStringLiteral("Sit ") : QStringLiteral("Screen ")) + formatStoreValue(slider, wanted);
        // Example result: the refusal's description, then " (Sit is back at 12.0')", with the
        // plan's kept value in the slider's format.
        const QString text = describeRefusal(candidate, fromStd(*error), touched, m_unit) +
                             QStringLiteral(" (") + (seat ? QStringLiteral("Sit ") : QStringLiteral("Screen ")) +
                             QStringLiteral("is back at ") +
                             formatStoreValue(slider, seat ? m_plan.seating.firstRowM / kMetresPerFoot : m_plan.screen.diagonalIn) +
                             QLatin1Char(')');
        // The same text goes to the slider's dock and to the panel's message.
        sayAtDock(slider, text);
        say(text, true);
        // Queued, so the store is set back only after it has finished notifying everyone of the
        // refused value.
        QMetaObject::invokeMethod(this, &CinequillPlanPanelModel::pushToStore, Qt::QueuedConnection);
        return;
    }
    // toStore is false: the values came from the store, and pushing them back would only echo
    // them.
    apply(candidate, false);
    if (!m_dockMessage.isEmpty())
        sayAtDock({}, {});
}

bool CinequillPlanPanelModel::apply(const planner::Plan& candidate, bool toStore, const QString& touched)
{
    // A refusal still bumps the revision and emits planChanged(). Fields bound to the refused
    // value then show the kept value again.
    if (const auto error = planner::validatePlan(candidate)) {
        say(describeRefusal(candidate, fromStd(*error), touched, m_unit), true);
        // Bindings that showed the refused value read the plan again.
        ++m_revision;
        emit planChanged();
        return false;
    }
    // An unchanged plan counts as accepted, but bumps no revision, emits nothing and schedules no
    // write.
    if (candidate == m_plan)
        return true;
    // Another layout of as many speakers still lists other fields: the roles tell.
    const auto roles = [](const planner::Plan& plan) {
        // Roles in list order, so a reordered layout also counts as a different set of fields.
        std::vector<planner::SpeakerRole> list;
        for (const planner::PlanSpeaker& speaker : plan.speakers)
            list.push_back(speaker.role);
        return list;
    };
    // The field lists change shape when the row count, the speaker roles or the subwoofer count
    // differ. Example: replacing one speaker with another of a different role, at the same count,
    // still differs.
    const bool fieldsDiffer = candidate.seating.rows != m_plan.seating.rows || roles(candidate) != roles(m_plan) ||
                              candidate.subwoofers.size() != m_plan.subwoofers.size();
    m_plan = candidate;
    // The report is recomputed before rebuildRows(), which formats its rows from m_report.
    m_report = planner::computeReport(m_plan);
    rebuildRows();
    ++m_revision;
    // An accepted edit clears an error, but a non-error message such as "Saving…" stays.
    if (m_messageIsError)
        say(QString(), false);
    if (!m_dockMessage.isEmpty())
        sayAtDock({}, {});
    // Ranges follow the room (a speaker's is the room's size) even when the set of fields stays.
    updateFieldLists();
    // fieldsChanged() comes before planChanged(), so lists can take a new shape before values are
    // re-read.
    if (fieldsDiffer)
        emit fieldsChanged();
    emit planChanged();
    if (toStore)
        pushToStore();
    // Every accepted change, whether from the store, an edit or a file, restarts the write timer.
    m_persistTimer.start();
    return true;
}

bool CinequillPlanPanelModel::setPlan(const planner::Plan& plan)
{
    // Always pushes to the store, unlike changes that come from the store itself.
    return apply(plan, true);
}

void CinequillPlanPanelModel::setMetric(bool metric)
{
    const DisplayUnit unit = metric ? DisplayUnit::Metres : DisplayUnit::FeetInches;
    if (unit == m_unit)
        return;
    m_unit = unit;
    // Written at once under its own key, not through the timer. So the unit choice is kept even
    // while m_keepStoredPlan holds back the plan.
    m_defaults->setData(kUnitsKey, (metric ? kMetresText : kFeetText).toStdString());
    // The plan is in SI units and stays as it is. Only the rows, which hold formatted text, are
    // rebuilt in the new unit.
    rebuildRows();
    // Bindings re-read formatted lengths through the revision, as after a plan edit.
    ++m_revision;
    emit unitsChanged();
    emit planChanged();
}

void CinequillPlanPanelModel::setSpeakersCustom(bool custom)
{
    if (custom == speakersCustom())
        return;
    planner::Plan candidate = m_plan;
    // An empty speaker list is what speakersCustom() reads as "recommended". Custom fills the list
    // from recommendedLayout(); switching back clears it.
    candidate.speakers = custom ? planner::recommendedLayout(m_plan) : std::vector<planner::PlanSpeaker>{};
    // Speakers do not touch the three store values, so nothing is pushed. A refusal is reported by
    // apply().
    apply(candidate, false);
}

QStringList CinequillPlanPanelModel::groups() const
{
    const std::vector<QString>& groups = planGroups();
    // Copied from planGroups() on each call, in the same order.
    return QStringList(groups.begin(), groups.end());
}

CinequillPlanFieldList* CinequillPlanPanelModel::fieldList(const QString& group)
{
    const std::vector<QString>& groups = planGroups();
    // A name outside planGroups() gets null, unless isSubwooferGroup() accepts it.
    if (std::find(groups.begin(), groups.end(), group) == groups.end() && !isSubwooferGroup(group))
        return nullptr;
    // operator[] makes an empty slot on the first request. The list is built once and afterwards
    // only refreshed, so the pointer QML holds stays valid.
    std::unique_ptr<CinequillPlanFieldList>& list = m_fieldLists[group];
    if (!list) {
        list = std::make_unique<CinequillPlanFieldList>();
        // QML must not take the list for its own: the model keeps it as long as it lives.
        QQmlEngine::setObjectOwnership(list.get(), QQmlEngine::CppOwnership);
        // Filled from the current plan. Later plans reach it through updateFieldLists().
        list->setFields(planFields(m_plan, group));
    }
    return list.get();
}

void CinequillPlanPanelModel::updateFieldLists()
{
    // Refreshes only the lists requested so far; a group never asked for has no list to update.
    for (auto& [group, list] : m_fieldLists)
        list->setFields(planFields(m_plan, group));
}

QString CinequillPlanPanelModel::fieldLabel(const QString& key) const
{
    const std::optional<PlanField> field = findField(m_plan, key);
    // Unknown keys echo back as their own label, which keeps error messages readable.
    return field ? field->label : key;
}

double CinequillPlanPanelModel::value(const QString& key) const
{
    // NaN, not zero, so QML can tell an unknown key from a value of zero.
    return fieldValue(m_plan, key).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool CinequillPlanPanelModel::setValue(const QString& key, double value)
{
    planner::Plan candidate = m_plan;
    // NaN and infinities are refused before setFieldValue(). An unknown key, which setFieldValue()
    // rejects, gets the same message.
    if (!std::isfinite(value) || !setFieldValue(candidate, key, value)) {
        say(QStringLiteral("%1: not a value of this plan").arg(fieldLabel(key)), true);
        return false;
    }
    // The field's label goes to apply(), so a refusal names what was changed.
    return apply(candidate, true, fieldLabel(key));
}

bool CinequillPlanPanelModel::setValueText(const QString& key, const QString& text)
{
    // The field is looked up first to choose the parser: lengths in the panel's unit, anything
    // else through parseNumber().
    const std::optional<PlanField> field = findField(m_plan, key);
    if (!field) {
        say(QStringLiteral("%1: not a value of this plan").arg(key), true);
        return false;
    }
    const double value = field->isLength ? parseLength(text) : parseNumber(text);
    // Both parsers report failure as NaN.
    if (std::isnan(value)) {
        say(QStringLiteral("%1: \"%2\" is not %3").arg(field->label, text.trimmed(),
                                                         field->isLength ? QStringLiteral("a length") : QStringLiteral("a number")),
            true);
        return false;
    }
    // Goes on through setValue(), so the finite check and validation apply here too.
    return setValue(key, value);
}

planner::Plan CinequillPlanPanelModel::withStoreValue(const QString& slider, double value) const
{
    // Only the one slider value differs from the current plan; every other field is left as it is.
    planner::Plan candidate = m_plan;
    // Any name other than "seat" is treated as the screen diagonal in inches.
    if (slider == QLatin1String("seat"))
        candidate.seating.firstRowM = value * kMetresPerFoot;
    else
        candidate.screen.diagonalIn = value;
    return candidate;
}

QVariantList CinequillPlanPanelModel::storeRange(const QString& slider, double from, double to, double step) const
{
    // low starts at +∞ and high at −∞, so if no value fits, low stays above high.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    // Only values the plan can take widen the range. The result gives the extremes, not the gaps
    // between them.
    const auto take = [&](double value) {
        if (!planner::validatePlan(withStoreValue(slider, value))) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    };
    if (step > 0) {
        // The small slack stops a quotient that lands just below a whole number from losing the
        // last step. Example: (0.3 − 0) / 0.1 is 2.9999999999999996; with the slack, floor gives
        // 3, so 0.0, 0.1, 0.2 and 0.3 are all tried.
        const int steps = static_cast<int>(std::floor((to - from) / step + 1e-9));
        for (int i = 0; i <= steps; ++i)
            take(from + i * step);
    }
    // The plan's own value fits, on the slider's steps or not.
    const double current = slider == QLatin1String("seat") ? m_plan.seating.firstRowM / kMetresPerFoot : m_plan.screen.diagonalIn;
    // The current value is tried even off the step grid, but only inside [from, to].
    if (current >= from && current <= to)
        take(current);
    // Nothing fitted: an empty list rather than a range.
    if (low > high)
        return {};
    return {low, high};
}

void CinequillPlanPanelModel::explainStoreValue(const QString& slider, double value)
{
    const planner::Plan candidate = withStoreValue(slider, value);
    const auto error = planner::validatePlan(candidate);
    // A value that fits leaves dockMessage as it is; it does not clear it.
    if (!error)
        return;
    const QString touched = (slider == QLatin1String("seat") ? QStringLiteral("Sit ") : QStringLiteral("Screen ")) +
                            formatStoreValue(slider, value);
    sayAtDock(slider, describeRefusal(candidate, fromStd(*error), touched, m_unit));
}

void CinequillPlanPanelModel::clearDockMessage()
{
    sayAtDock({}, {});
}

void CinequillPlanPanelModel::sayAtDock(const QString& slider, const QString& text)
{
    // Emits only on a real change. Empty text and source together clear the dock message.
    if (text == m_dockMessage && slider == m_dockMessageSource)
        return;
    m_dockMessage = text;
    m_dockMessageSource = slider;
    emit dockMessageChanged();
}

QString CinequillPlanPanelModel::formatStoreValue(const QString& slider, double value) const
{
    // The diagonal is truncated toward zero, so 135.9 shows as "135\"". Any slider other than
    // "screen" is formatted as the seat distance.
    if (slider == QLatin1String("screen"))
        return QString::number(std::trunc(value)) + QLatin1Char('"');
    if (m_unit == DisplayUnit::Metres)
        return cinequill::formatNumber(value * kMetresPerFoot, 2) + QStringLiteral(" m");
    // Feet with one decimal and an apostrophe: 12 shows as "12.0'".
    return QString::fromStdString(korvana::fixedDecimal(value, 1)) + QLatin1Char('\'');
}

bool CinequillPlanPanelModel::useRiser(int row)
{
    // Uses the first report row with this index that needs a riser. False when no such row exists.
    for (const planner::RowReport& report : m_report.rows) {
        if (report.row == row && report.riserNeededM)
            return setValue(QStringLiteral("seating.risersM.%1").arg(row), *report.riserNeededM);
    }
    return false;
}

double CinequillPlanPanelModel::parseLength(const QString& text) const
{
    // Lengths are read in the panel's current unit.
    return cinequill::parseLength(text, m_unit).value_or(std::numeric_limits<double>::quiet_NaN());
}

double CinequillPlanPanelModel::parseNumber(const QString& text) const
{
    // The number is whatever leads the text: "1.38 : 1", "2500 lm", "0,4 s".
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?(?:\\d+[.,]?\\d*|[.,]\\d+))"));
    const auto match = leading.match(text);
    if (!match.hasMatch())
        return std::numeric_limits<double>::quiet_NaN();
    return match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

QString CinequillPlanPanelModel::schroederText() const
{
    // One decimal and the Hz unit.
    return formatNumber(m_report.schroederHz, 1) + QStringLiteral(" Hz");
}

QString CinequillPlanPanelModel::checksLegend() const
{
    return QStringLiteral("THX: viewing angle 36–45° · SMPTE: at least 30° · Top: screen top elevation · "
                          "Sight: view of the screen's bottom edge over the head in front, upright and reclined · "
                          "Beam: the projector beam clears the head, upright, reclined and standing · "
                          "Speakers: in their layout's angle range");
}

void CinequillPlanPanelModel::rebuildRows()
{
    // All three row sets depend on m_unit, which is why setMetric() rebuilds them.
    m_seatChecks = seatCheckRows(m_plan, m_report, m_unit);
    m_rowRisers = riserRows(m_report, m_unit);
    m_summary = summaryRows(m_plan, m_report, m_unit);
}

void CinequillPlanPanelModel::persistNow()
{
    // Stopping here means a direct call, as from the destructor, also cancels the pending shot.
    m_persistTimer.stop();
    // Nothing is written while an unrestorable plan still sits under kDefaultsKey.
    if (m_keepStoredPlan)
        return;
    // If writePlanJson() gives nothing, nothing is written and the stored value stays.
    if (const auto json = planner::writePlanJson(m_plan))
        m_defaults->setData(kDefaultsKey, *json);
}

void CinequillPlanPanelModel::say(const QString& text, bool isError)
{
    // A repeated identical message emits no signal.
    if (text == m_message && isError == m_messageIsError)
        return;
    m_message = text;
    m_messageIsError = isError;
    emit messageChanged();
}

QString CinequillPlanPanelModel::dialogFolder() const
{
    QString folder = m_lastFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // isDir() checks whichever folder was chosen. A last-used folder that has since gone, or a
    // missing documents folder, falls back to the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder;
}

QString CinequillPlanPanelModel::suggestedPath(const QString& name) const
{
    return QDir(dialogFolder()).filePath(name);
}

QUrl CinequillPlanPanelModel::fileUrl(const QString& typed) const
{
    QString path = typed.trimmed();
    if (path.isEmpty())
        return {};
    // Only "~" alone or "~/…" is expanded. Example: "~/plans/a.json" becomes the home path
    // followed by "/plans/a.json".
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // Relative text is placed in dialogFolder(). cleanPath() then folds "." and ".." and doubled
    // separators.
    if (QDir::isRelativePath(path))
        path = QDir(dialogFolder()).filePath(path);
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

QUrl CinequillPlanPanelModel::folderUrl(const QString& path) const
{
    // Goes through fileUrl(), so "~" and bare names resolve the same way, then takes the folder of
    // the result.
    return QUrl::fromLocalFile(QFileInfo(fileUrl(path).toLocalFile()).absolutePath());
}

bool CinequillPlanPanelModel::beginFileWork(const QString& path, const QString& doing)
{
    // Checked before the busy flag, so an empty path never marks work as running.
    if (path.isEmpty()) {
        say(QStringLiteral("Could not %1: no file chosen").arg(doing), true);
        return false;
    }
    // One file job at a time, across save, open and every export.
    if (m_fileBusy) {
        say(QStringLiteral("Could not %1: another file is still being written or read").arg(doing), true);
        return false;
    }
    m_fileBusy = true;
    emit fileBusyChanged();
    return true;
}

void CinequillPlanPanelModel::endFileWork(bool succeeded, const QString& path, const QString& message)
{
    // Only a success moves the dialogs' default folder.
    if (succeeded)
        m_lastFolder = QFileInfo(path).absolutePath();
    m_fileBusy = false;
    emit fileBusyChanged();
    // An empty message leaves the current one. openPlan() relies on this to keep apply()'s refusal
    // text.
    if (!message.isEmpty())
        say(message, !succeeded);
    emit fileWorkFinished(succeeded);
}

bool CinequillPlanPanelModel::savePlan(const QUrl& file)
{
    const QString path = file.toLocalFile();
    if (!beginFileWork(path, QStringLiteral("save the plan")))
        return false;
    const QString name = QFileInfo(path).fileName();
    say(QStringLiteral("Saving %1…").arg(name), false);
    // The plan is captured by value, so edits made during the write do not change what is written.
    // The second lambda receives the first's result.
    runFileWork(this, [path, plan = m_plan] { return writePlanFile(path, plan); },
                [this, path, name](const std::optional<QString>& error) {
                    endFileWork(!error, path, error ? QStringLiteral("Could not save %1: %2").arg(name, *error)
                                                    : QStringLiteral("Saved %1").arg(name));
                });
    return true;
}

bool CinequillPlanPanelModel::openPlan(const QUrl& file)
{
    const QString path = file.toLocalFile();
    if (!beginFileWork(path, QStringLiteral("open a plan")))
        return false;
    const QString name = QFileInfo(path).fileName();
    say(QStringLiteral("Opening %1…").arg(name), false);
    runFileWork(this, [path] { return readPlanFile(path); }, [this, path, name](const PlanFileRead& read) {
        if (!read.plan) {
            endFileWork(false, path, QStringLiteral("Could not open %1: %2").arg(name, read.error));
            return;
        }
        // A plan the room cannot take is refused by apply, which says why.
        const bool taken = apply(*read.plan, true);
        // A refused plan keeps the current one. The folder is not remembered and apply()'s message
        // stays.
        endFileWork(taken, path, taken ? QStringLiteral("Opened %1").arg(name) : QString());
    });
    return true;
}

bool CinequillPlanPanelModel::exportWith(const QUrl& file, const QString& doing, PlanWriter write)
{
    const QString path = file.toLocalFile();
    if (!beginFileWork(path, doing))
        return false;
    const QString name = QFileInfo(path).fileName();
    // A FIFO or device there would take the writer and never give it back.
    if (const std::optional<QString> refusal = unwritableTarget(path)) {
        endFileWork(false, path, QStringLiteral("Could not export %1: %2").arg(name, *refusal));
        // Returns true: the work began and has already ended with fileWorkFinished(false). False
        // is kept for the no-file and busy cases.
        return true;
    }
    say(QStringLiteral("Exporting %1…").arg(name), false);
    // The path is encoded by QFile::encodeName() into the byte form the writer's std::string
    // expects.
    runFileWork(this,
                [path, plan = m_plan, write = std::move(write)] { return write(plan, QFile::encodeName(path).toStdString()); },
                [this, path, name](const std::optional<std::string>& error) {
                    endFileWork(!error, path, error ? QStringLiteral("Could not export %1: %2").arg(name, fromStd(*error))
                                                    : QStringLiteral("Exported %1").arg(name));
                });
    return true;
}

bool CinequillPlanPanelModel::exportSheet(const QUrl& file)
{
    planner::SheetOptions options;
    // The sheet follows the panel's unit, with paper chosen by the locale.
    options.units = metric() ? planner::LengthUnit::Metres : planner::LengthUnit::Feet;
    options.paper = planner::localePaper();
    return exportWith(file, QStringLiteral("export the mounting sheet"), [options](const planner::Plan& plan, const std::string& path) {
        return planner::writeMountingSheet(plan, path, options);
    });
}

bool CinequillPlanPanelModel::exportDxf(const QUrl& file)
{
    // The DXF writer takes no options and goes in directly.
    return exportWith(file, QStringLiteral("export the drawing"), planner::writeDxfDrawing);
}

bool CinequillPlanPanelModel::exportSvg(const QUrl& file)
{
    planner::DrawingOptions options;
    options.units = metric() ? planner::LengthUnit::Metres : planner::LengthUnit::Feet;
    options.paper = planner::localePaper();
    // Only the plan view is drawn, in the panel's unit, on the locale's paper.
    options.view = planner::DrawingView::Plan;
    return exportWith(file, QStringLiteral("export the drawing"), [options](const planner::Plan& plan, const std::string& path) {
        return planner::writeDrawingSvg(plan, path, options);
    });
}

bool CinequillPlanPanelModel::exportModel(const QUrl& file)
{
    // The glTF writer, like the DXF one, takes no options.
    return exportWith(file, QStringLiteral("export the 3D model"), planner::writeGltfModel);
}

}  // namespace cinequill
