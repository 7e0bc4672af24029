// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_report_rows.h"

#include "planner/geometry.h"
#include "planner_panel/plan_speaker_layout.h"

#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace cinequill {
namespace {

// A riser within half a millimetre of the one needed is the one needed.
constexpr double kRiserTolerance = 0.0005;

// Gives the "yes" or "no" that each seat sentence uses for a pass/fail check.
QString yesNo(bool ok)
{
    return ok ? QStringLiteral("yes") : QStringLiteral("no");
}

// Builds one of a seat's check marks. An absent verdict becomes state "none", so a check that does
// not apply is kept apart from one that failed.
QVariantMap mark(const QString& label, std::optional<bool> ok)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("state"), !ok ? QStringLiteral("none") : *ok ? QStringLiteral("ok") : QStringLiteral("fail")}};
}

// Turns a clearance into a verdict. No clearance means nothing to test (nullopt, shown as "none"),
// a margin of exactly zero counts as clear, and only a negative margin fails.
std::optional<bool> clearOf(const std::optional<double>& clearance)
{
    if (!clearance)
        return std::nullopt;
    return *clearance >= 0.0;
}

// Uses the same zero-is-clear rule as clearOf. A negative margin is printed as a positive amount,
// so -0.012 m in metres reads "blocked by 1.2 cm". The absent text gives the reason a check has no
// value.
QString clearanceWords(const std::optional<double>& clearance, DisplayUnit unit, const QString& absent)
{
    if (!clearance)
        return absent;
    if (*clearance >= 0.0)
        return QStringLiteral("clear by ") + formatSmallLength(*clearance, unit);
    return QStringLiteral("blocked by ") + formatSmallLength(-*clearance, unit);
}

}  // namespace

QString formatSmallLength(double metres, DisplayUnit unit)
{
    if (unit == DisplayUnit::Metres)
        return formatNumber(metres * 100.0, 1) + QStringLiteral(" cm");
    return formatNumber(metres / kMetresPerInch, 2) + QStringLiteral(" in");
}

QString formatDegrees(double degrees)
{
    return formatNumber(degrees, 2) + QStringLiteral("°");
}

QVariantList seatCheckRows(const planner::Plan& plan, const planner::PlanReport& report, DisplayUnit unit)
{
    // The plan is not read here. Every value comes from the report.
    Q_UNUSED(plan);
    QVariantList rows;
    for (const planner::SeatReport& seat : report.seats) {
        const QString title = QStringLiteral("Row %1, seat %2").arg(seat.row).arg(seat.seat);
        // Counts the speakers heard as they should be, for the "N of M" text that appears both in
        // the sentence and in the speakers field.
        int speakersOk = 0;
        for (const planner::SeatSpeakerReport& speaker : seat.speakers)
            speakersOk += speaker.ok ? 1 : 0;
        const QString speakers = QStringLiteral("%1 of %2").arg(speakersOk).arg(seat.speakers.size());
        const auto& sight = seat.sightlineClearanceM;
        const auto& beam = seat.beamClearanceM;

        // The two "reclined" labels are told apart only by where they stand, after "Sight upright"
        // and after "Beam upright". Reordering this list changes what they mean.
        const QVariantList marks = {
            mark(QStringLiteral("THX"), seat.thx),
            mark(QStringLiteral("SMPTE"), seat.smpte),
            mark(QStringLiteral("Top"), seat.topElevationOk),
            mark(QStringLiteral("Sight upright"), clearOf(sight.upright)),
            mark(QStringLiteral("reclined"), clearOf(sight.reclined)),
            mark(QStringLiteral("Beam upright"), clearOf(beam.upright)),
            mark(QStringLiteral("reclined"), clearOf(beam.reclined)),
            mark(QStringLiteral("standing"), clearOf(beam.standing)),
        };
        // These texts are printed when a clearance is absent. A sightline has no value when no row
        // sits in front, and a beam has none when the seat is not under it.
        const QString noRowInFront = QStringLiteral("no row in front");
        const QString notUnderBeam = QStringLiteral("not under the beam");
        // Repeats every mark in words, so the sentence can be read out alone for the whole row.
        const QStringList parts = {
            QStringLiteral("viewing angle ") + formatDegrees(seat.viewingAngleDeg),
            QStringLiteral("THX band ") + yesNo(seat.thx),
            QStringLiteral("SMPTE ") + yesNo(seat.smpte),
            QStringLiteral("screen top ") + formatDegrees(seat.topElevationDeg) + QLatin1Char(' ') + yesNo(seat.topElevationOk),
            QStringLiteral("sightline upright ") + clearanceWords(sight.upright, unit, noRowInFront),
            QStringLiteral("sightline reclined ") + clearanceWords(sight.reclined, unit, noRowInFront),
            QStringLiteral("beam upright ") + clearanceWords(beam.upright, unit, notUnderBeam),
            QStringLiteral("beam reclined ") + clearanceWords(beam.reclined, unit, notUnderBeam),
            QStringLiteral("beam standing ") + clearanceWords(beam.standing, unit, notUnderBeam),
            QStringLiteral("speakers in range ") + speakers,
        };
        // Which speakers are not heard as they should be, and why: whose head is in the way.
        const QStringList troubles = speakerTroubles(seat);
        const QString troublesText = troubles.join(QStringLiteral("; "));
        // The sentence is the title, the parts joined by ", ", the troubles after ": " only when
        // there are any, and a closing ".". For example: "Row 1, seat 2: viewing angle 38.12°, …,
        // speakers in range 7 of 7."
        rows.append(QVariantMap{{QStringLiteral("row"), seat.row},
                                {QStringLiteral("seat"), seat.seat},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("angle"), formatDegrees(seat.viewingAngleDeg)},
                                {QStringLiteral("marks"), marks},
                                {QStringLiteral("speakers"), QStringLiteral("Speakers ") + speakers},
                                {QStringLiteral("troubles"), troublesText},
                                {QStringLiteral("sentence"), title + QStringLiteral(": ") + parts.join(QStringLiteral(", ")) +
                                                                 (troubles.isEmpty() ? QString() : QStringLiteral(": ") + troublesText) +
                                                                 QLatin1Char('.')}});
    }
    return rows;
}

QVariantList riserRows(const planner::PlanReport& report, DisplayUnit unit)
{
    QVariantList rows;
    for (const planner::RowReport& row : report.rows) {
        const QString riser = formatSmallLength(row.riserM, unit);
        QVariantMap entry{{QStringLiteral("row"), row.row}, {QStringLiteral("riserM"), row.riserM}};
        QString text = QStringLiteral("Row %1 riser %2").arg(row.row).arg(riser);
        // A front row has no needed riser. It counts as high enough, has nothing to use, and gets
        // an empty neededText.
        bool enough = true;
        bool canUse = false;
        QString neededText;
        if (row.riserNeededM) {
            neededText = formatSmallLength(*row.riserNeededM, unit);
            // Accepts a riser up to kRiserTolerance below the need, so 0.1496 m against a 0.150 m
            // need is high enough.
            enough = row.riserM >= *row.riserNeededM - kRiserTolerance;
            // True whenever the riser differs from the need by more than the tolerance, either
            // way. A riser 2 cm too high or 2 cm too low both qualify, while one within half a
            // millimetre does not.
            canUse = std::abs(row.riserM - *row.riserNeededM) > kRiserTolerance;
            text += QStringLiteral(", needs ") + neededText;
            entry.insert(QStringLiteral("neededM"), *row.riserNeededM);
        } else {
            text += QStringLiteral(", front row");
            // The neededM key is always present. A null value marks the front row, so the view can
            // read the key without checking for it.
            entry.insert(QStringLiteral("neededM"), QVariant());
        }
        entry.insert(QStringLiteral("text"), text);
        // Only the sentence carries the verdict in words. The text stops at the needed riser or at
        // "front row".
        entry.insert(QStringLiteral("sentence"), text + (enough ? QStringLiteral(", high enough.") : QStringLiteral(", too low.")));
        entry.insert(QStringLiteral("neededText"), neededText);
        entry.insert(QStringLiteral("enough"), enough);
        entry.insert(QStringLiteral("canUse"), canUse);
        rows.append(entry);
    }
    return rows;
}

double rowReachBehindEyesM(const planner::Plan& plan)
{
    // A 1.0 m row pitch gives a seat min(0.7, 0.9) = 0.7 m deep, of which 0.49 m lies behind the
    // eyes. With a recline shift of 0.3 m the result is 0.49 m; with a shift of 0.6 m it is 0.6 m.
    const double seatDepth = std::min(plan.seating.rowPitchM * 0.7, 0.9);
    return std::max(seatDepth * 0.7, plan.seating.reclineShiftM);
}

std::optional<std::pair<int, double>> rowPastBackWall(const planner::Plan& plan)
{
    // Only the last row, plan.seating.rows, is tested.
    const int last = plan.seating.rows;
    const double over = planner::rowEyeDistance(plan, last) + rowReachBehindEyesM(plan) - plan.room.lengthM;
    // Written as a negated comparison, so a NaN overrun counts as nothing past the wall. The 1e-9
    // margin stops rounding noise from reporting a row that exactly meets the wall. For example,
    // eyes 6.9 m from the screen, a reach of 0.49 m and a 7.2 m room give 0.19 m past it.
    if (!(over > 1e-9))
        return std::nullopt;
    return std::make_pair(last, over);
}

QVariantList summaryRows(const planner::Plan& plan, const planner::PlanReport& report, DisplayUnit unit)
{
    // Rows without a verdict get an empty state, unlike a seat mark's "none".
    const auto row = [](const QString& label, const QString& value, std::optional<bool> ok = std::nullopt) {
        return QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("state"), !ok ? QString() : *ok ? QStringLiteral("ok") : QStringLiteral("fail")}};
    };
    const planner::ProjectorReport& projector = report.projector;
    QVariantList rows;
    // The back-wall warning comes first, and only when a row overruns. Otherwise the summary
    // starts with the screen.
    if (const auto past = rowPastBackWall(plan)) {
        rows.append(row(QStringLiteral("Back wall"),
                        QStringLiteral("row %1 reaches %2 past it; move the rows forward or closer together")
                            .arg(past->first)
                            .arg(formatSmallLength(past->second, unit)),
                        false));
    }
    rows.append(row(QStringLiteral("Screen"), QStringLiteral("%1 × %2, bottom %3, top %4")
                                                  .arg(formatLength(report.screen.widthM, unit), formatLength(report.screen.heightM, unit),
                                                       formatLength(report.screen.bottomM, unit), formatLength(report.screen.topM, unit))));
    // The throw distance is always given in metres to the millimetre, and in feet-and-inches mode
    // the rounded feet-and-inches length is added in parentheses.
    rows.append(row(QStringLiteral("Throw distance"),
                    formatNumber(projector.throwDistanceM, 3) + QStringLiteral(" m") +
                        (unit == DisplayUnit::FeetInches ? QStringLiteral(" (") + formatLength(projector.throwDistanceM, unit) + QLatin1Char(')') : QString()) +
                        (projector.fitsInRoom ? QStringLiteral(", fits the room") : QStringLiteral(", does not fit the room")),
                    projector.fitsInRoom));
    rows.append(row(QStringLiteral("Lens shift"),
                    formatNumber(projector.lensShiftPct, 1) + QStringLiteral(" % (range ±") +
                        formatNumber(plan.projector.lensShiftMaxPct, 0) + QStringLiteral(" %)"),
                    projector.lensShiftOk));
    rows.append(row(QStringLiteral("Brightness"),
                    formatNumber(projector.brightnessFL, 1) + QStringLiteral(" fL = ") + formatNumber(projector.brightnessNits, 1) +
                        QStringLiteral(" nits (at least ") + formatNumber(plan.standards.minBrightnessFL, 0) + QStringLiteral(" fL)"),
                    projector.brightnessOk));
    QStringList modes;
    // Lists at most the first three modes in the report's order, which the text calls the lowest.
    // The count before them is of every mode the report holds.
    for (std::size_t i = 0; i < report.roomModes.size() && i < 3; ++i) {
        const planner::RoomMode& mode = report.roomModes[i];
        modes.append(QStringLiteral("%1 Hz (%2,%3,%4)").arg(formatNumber(mode.frequencyHz, 1)).arg(mode.nL).arg(mode.nW).arg(mode.nH));
    }
    rows.append(row(QStringLiteral("Room modes"), QStringLiteral("%1 up to 200 Hz; lowest %2; Schroeder frequency %3 Hz")
                                                      .arg(report.roomModes.size())
                                                      .arg(modes.join(QStringLiteral(", ")), formatNumber(report.schroederHz, 1))));
    double largest = 0;
    QString largestRole;
    for (const planner::SpeakerReport& speaker : report.speakers) {
        // The strict comparison keeps the first speaker with the largest power. If no speaker
        // needs more than 0 W, largestRole stays empty and the row is left out.
        if (speaker.amplifierW > largest) {
            largest = speaker.amplifierW;
            largestRole = QString::fromLatin1(planner::roleName(speaker.role).data(), static_cast<qsizetype>(planner::roleName(speaker.role).size()));
        }
    }
    if (!largestRole.isEmpty())
        rows.append(row(QStringLiteral("Amplifier power for reference peaks"),
                        QStringLiteral("up to %1 W (%2)").arg(formatNumber(largest, 0), largestRole)));
    return rows;
}

}  // namespace cinequill
