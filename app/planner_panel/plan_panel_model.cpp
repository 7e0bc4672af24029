// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_panel_model.h"

#include "planner/plan_json.h"
#include "planner/sheet/mounting_sheet.h"
#include "planner_panel/plan_fields.h"
#include "planner_panel/plan_report_rows.h"
#include "store/local_defaults_store.h"
#include "theater/cinequill_store.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>
#include <limits>

namespace cinequill {
namespace {

// Plan files are a few kilobytes; anything much larger is not one, and is not read into memory.
constexpr qint64 kMaxPlanFileBytes = 1024 * 1024;

QString fromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CinequillPlanPanelModel::CinequillPlanPanelModel(QObject* parent)
    : CinequillPlanPanelModel(korvana::KorvanaLocalDefaultsStore::shared(), parent)
{
}

CinequillPlanPanelModel::CinequillPlanPanelModel(korvana::KorvanaKeyValueStore& defaults, QObject* parent)
    : QObject(parent), m_defaults(&defaults), m_unit(defaultDisplayUnit(QLocale()))
{
    // A drag writes many plans a second; the defaults store gets the last one a moment later.
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(300);
    connect(&m_persistTimer, &QTimer::timeout, this, &CinequillPlanPanelModel::persistNow);
    restore();
    m_report = planner::computeReport(m_plan);
    rebuildRows();
}

CinequillPlanPanelModel::~CinequillPlanPanelModel()
{
    if (m_persistTimer.isActive())
        persistNow();
}

void CinequillPlanPanelModel::restore()
{
    const std::optional<std::string> bytes = m_defaults->data(kDefaultsKey);
    if (!bytes)
        return;
    planner::PlanReadResult read = planner::readPlanJson(*bytes);
    // A stored plan that no longer reads is left alone (not overwritten until the next edit).
    if (!read.plan)
        return;
    m_plan = *read.plan;
    m_restored = true;
}

void CinequillPlanPanelModel::setStore(CinequillStore* store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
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
    emit storeChanged();
}

void CinequillPlanPanelModel::pushToStore()
{
    if (!m_store)
        return;
    // The store answers each of the three with a change signal; until all three are set, its
    // values are half ours and must not be read back.
    m_pushing = true;
    m_store->setScreenDiagonalInches(m_plan.screen.diagonalIn);
    m_store->setSeatingDistanceFt(m_plan.seating.firstRowM / kMetresPerFoot);
    m_store->setThrowRatio(m_plan.projector.throwRatio);
    m_pushing = false;
}

void CinequillPlanPanelModel::pullFromStore()
{
    if (!m_store || m_pushing)
        return;
    planner::Plan candidate = m_plan;
    candidate.screen.diagonalIn = m_store->screenDiagonalInches();
    candidate.seating.firstRowM = m_store->seatingDistanceFt() * kMetresPerFoot;
    candidate.projector.throwRatio = m_store->throwRatio();
    // The store's feet are the truth for the first row: a value that only differs from ours by
    // the rounding of the conversion back and forth is ours already.
    if (std::abs(candidate.seating.firstRowM - m_plan.seating.firstRowM) < 1e-9)
        candidate.seating.firstRowM = m_plan.seating.firstRowM;
    if (candidate == m_plan)
        return;
    if (const auto error = planner::validatePlan(candidate)) {
        say(QStringLiteral("The window's screen and seats do not fit this room: %1").arg(fromStd(*error)), true);
        return;
    }
    apply(candidate, false);
}

bool CinequillPlanPanelModel::apply(const planner::Plan& candidate, bool toStore)
{
    if (const auto error = planner::validatePlan(candidate)) {
        say(fromStd(*error), true);
        // Bindings that showed the refused value read the plan again.
        ++m_revision;
        emit planChanged();
        return false;
    }
    if (candidate == m_plan)
        return true;
    const bool fieldsDiffer = candidate.seating.rows != m_plan.seating.rows ||
                              candidate.speakers.size() != m_plan.speakers.size();
    m_plan = candidate;
    m_report = planner::computeReport(m_plan);
    rebuildRows();
    ++m_revision;
    if (m_messageIsError)
        say(QString(), false);
    if (fieldsDiffer) {
        ++m_fieldsRevision;
        emit fieldsChanged();
    }
    emit planChanged();
    if (toStore)
        pushToStore();
    m_persistTimer.start();
    return true;
}

bool CinequillPlanPanelModel::setPlan(const planner::Plan& plan)
{
    return apply(plan, true);
}

void CinequillPlanPanelModel::setMetric(bool metric)
{
    const DisplayUnit unit = metric ? DisplayUnit::Metres : DisplayUnit::FeetInches;
    if (unit == m_unit)
        return;
    m_unit = unit;
    rebuildRows();
    ++m_revision;
    emit unitsChanged();
    emit planChanged();
}

void CinequillPlanPanelModel::setSpeakersCustom(bool custom)
{
    if (custom == speakersCustom())
        return;
    planner::Plan candidate = m_plan;
    candidate.speakers = custom ? planner::recommendedLayout(m_plan) : std::vector<planner::PlanSpeaker>{};
    apply(candidate, false);
}

QVariantList CinequillPlanPanelModel::fields(const QString& group) const
{
    QVariantList list;
    for (const PlanField& field : planFields(m_plan, group)) {
        list.append(QVariantMap{{QStringLiteral("key"), field.key},
                                {QStringLiteral("label"), field.label},
                                {QStringLiteral("kind"), field.isLength ? QStringLiteral("length") : QStringLiteral("number")},
                                {QStringLiteral("min"), field.min},
                                {QStringLiteral("max"), field.max},
                                {QStringLiteral("decimals"), field.decimals},
                                {QStringLiteral("suffix"), field.suffix}});
    }
    return list;
}

double CinequillPlanPanelModel::value(const QString& key) const
{
    return fieldValue(m_plan, key).value_or(std::numeric_limits<double>::quiet_NaN());
}

bool CinequillPlanPanelModel::setValue(const QString& key, double value)
{
    planner::Plan candidate = m_plan;
    if (!std::isfinite(value) || !setFieldValue(candidate, key, value)) {
        say(QStringLiteral("%1: not a value of this plan").arg(key), true);
        return false;
    }
    return apply(candidate, true);
}

bool CinequillPlanPanelModel::useRiser(int row)
{
    for (const planner::RowReport& report : m_report.rows) {
        if (report.row == row && report.riserNeededM)
            return setValue(QStringLiteral("seating.risersM.%1").arg(row), *report.riserNeededM);
    }
    return false;
}

double CinequillPlanPanelModel::parseLength(const QString& text) const
{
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
    m_seatChecks = seatCheckRows(m_plan, m_report, m_unit);
    m_rowRisers = riserRows(m_report, m_unit);
    m_summary = summaryRows(m_plan, m_report, m_unit);
}

void CinequillPlanPanelModel::persistNow()
{
    m_persistTimer.stop();
    if (const auto json = planner::writePlanJson(m_plan))
        m_defaults->setData(kDefaultsKey, *json);
}

void CinequillPlanPanelModel::say(const QString& text, bool isError)
{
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
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (QDir::isRelativePath(path))
        path = QDir(dialogFolder()).filePath(path);
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

QUrl CinequillPlanPanelModel::folderUrl(const QString& path) const
{
    return QUrl::fromLocalFile(QFileInfo(fileUrl(path).toLocalFile()).absolutePath());
}

bool CinequillPlanPanelModel::savePlan(const QUrl& file)
{
    const QString path = file.toLocalFile();
    const auto json = planner::writePlanJson(m_plan);
    QSaveFile out(path);
    if (path.isEmpty() || !json || !out.open(QIODevice::WriteOnly) ||
        out.write(json->data(), static_cast<qint64>(json->size())) != static_cast<qint64>(json->size()) || !out.commit()) {
        say(QStringLiteral("Could not save %1: %2").arg(QFileInfo(path).fileName(), out.errorString()), true);
        return false;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    say(QStringLiteral("Saved %1").arg(QFileInfo(path).fileName()), false);
    return true;
}

bool CinequillPlanPanelModel::openPlan(const QUrl& file)
{
    const QString path = file.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    QFile in(path);
    if (path.isEmpty() || !in.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("Could not open %1: %2").arg(name, in.errorString()), true);
        return false;
    }
    if (in.size() > kMaxPlanFileBytes) {
        say(QStringLiteral("Could not open %1: the file is too large to be a plan").arg(name), true);
        return false;
    }
    const QByteArray bytes = in.readAll();
    const planner::PlanReadResult read = planner::readPlanJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read.plan) {
        say(QStringLiteral("Could not open %1: %2").arg(name, fromStd(read.error)), true);
        return false;
    }
    if (!apply(*read.plan, true))
        return false;
    m_lastFolder = QFileInfo(path).absolutePath();
    say(QStringLiteral("Opened %1").arg(name), false);
    return true;
}

bool CinequillPlanPanelModel::exportSheet(const QUrl& file)
{
    const QString path = file.toLocalFile();
    planner::SheetOptions options;
    options.units = metric() ? planner::LengthUnit::Metres : planner::LengthUnit::Feet;
    options.paper = planner::localePaper();
    if (path.isEmpty()) {
        say(QStringLiteral("Could not export the mounting sheet: no file chosen"), true);
        return false;
    }
    if (const auto error = planner::writeMountingSheet(m_plan, path.toStdString(), options)) {
        say(QStringLiteral("Could not export %1: %2").arg(QFileInfo(path).fileName(), fromStd(*error)), true);
        return false;
    }
    m_lastFolder = QFileInfo(path).absolutePath();
    say(QStringLiteral("Exported %1").arg(QFileInfo(path).fileName()), false);
    return true;
}

}  // namespace cinequill
