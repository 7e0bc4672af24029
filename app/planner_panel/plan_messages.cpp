// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_messages.h"

#include "planner_panel/plan_fields.h"

#include <QRegularExpression>

namespace cinequill {

namespace {

// Replaces each match's first capture (a number in metres) with the length in the unit.
QString replaceLengths(const QString& text, const QRegularExpression& pattern, DisplayUnit unit)
{
    QString result;
    qsizetype last = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto m = matches.next();
        bool ok = false;
        const double metres = m.captured(1).toDouble(&ok);
        if (!ok)
            continue;
        result += text.mid(last, m.capturedStart(1) - last) + formatLength(metres, unit);
        last = m.capturedEnd(0);
    }
    return result + text.mid(last);
}

}  // namespace

QString lengthsInUnit(const QString& text, DisplayUnit unit, bool bareLengths)
{
    static const QRegularExpression withUnit(QStringLiteral("(-?\\d+(?:\\.\\d+)?) ?m\\b"));
    // A bare number that opens the text, follows "not " or stands inside "(a to b)", and is
    // not followed by a unit or "'s".
    static const QRegularExpression bare(QStringLiteral(
        "(?<=^|not |\\(|to )(-?\\d+(?:\\.\\d+)?)(?![\\d.]| ?(?:m\\b|cm|mm|in\\b|ft|'|\"|%|°|s\\b|Hz|dB|lm|fL))"));
    QString result = replaceLengths(text, withUnit, unit);
    if (bareLengths)
        result = replaceLengths(result, bare, unit);
    return result;
}

QString describeRefusal(const planner::Plan& plan, const QString& refusal, const QString& touched, DisplayUnit unit)
{
    const qsizetype colon = refusal.indexOf(QStringLiteral(": "));
    if (colon < 0)
        return touched.isEmpty() ? refusal : touched + QStringLiteral(": ") + refusal;
    const QString key = fieldKeyOfPlanKey(plan, refusal.left(colon));
    const std::optional<PlanField> field = findField(plan, key);
    QString why = lengthsInUnit(refusal.mid(colon + 2), unit, field && field->isLength);
    const QString faultLabel = field ? field->label : key;
    if (touched.isEmpty() || touched == faultLabel)
        return faultLabel + QStringLiteral(": ") + why;
    // "must be …" says nothing of what it is about: the field at fault is named.
    if (why.startsWith(QLatin1String("must ")))
        why = faultLabel + QLatin1Char(' ') + why;
    return touched + QStringLiteral(": ") + why;
}

}  // namespace cinequill
