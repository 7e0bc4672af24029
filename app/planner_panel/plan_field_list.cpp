// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_field_list.h"

#include <algorithm>

namespace cinequill {

namespace {

// Compares every attribute, so that a changed range, label or suffix triggers a dataChanged for
// that row.
bool sameField(const PlanField& a, const PlanField& b)
{
    return a.key == b.key && a.label == b.label && a.isLength == b.isLength && a.min == b.min && a.max == b.max &&
           a.decimals == b.decimals && a.suffix == b.suffix;
}

// A linear search by key; the field lists are short.
bool hasKey(const std::vector<PlanField>& fields, const QString& key)
{
    return std::any_of(fields.begin(), fields.end(), [&](const PlanField& field) { return field.key == key; });
}

// Whether the fields both lists hold come in the same order in each.
bool sameOrder(const std::vector<PlanField>& a, const std::vector<PlanField>& b)
{
    // Collects the keys shared by both lists, in a's order, then checks they appear as a
    // subsequence of b. For a = [A, B, C] and b = [C, A, D], common is [A, C], but the walk
    // through b only reaches A, so the order differs.
    std::vector<QString> common;
    for (const PlanField& field : a) {
        if (hasKey(b, field.key))
            common.push_back(field.key);
    }
    std::size_t next = 0;
    for (const PlanField& field : b) {
        if (next < common.size() && field.key == common[next])
            ++next;
    }
    return next == common.size();
}

}  // namespace

CinequillPlanFieldList::CinequillPlanFieldList(QObject* parent) : QAbstractListModel(parent) {}

void CinequillPlanFieldList::setFields(std::vector<PlanField> fields)
{
    // Kept so countChanged fires only when the number of rows actually changes.
    const int before = count();
    // If the shared keys changed order, rows cannot be moved by removals and inserts alone, so the
    // whole model is reset.
    if (!sameOrder(m_fields, fields)) {
        beginResetModel();
        m_fields = std::move(fields);
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }
    // The fields that stay keep their order: first the ones that went are removed, then the
    // new ones are inserted where they belong, then the ones that stayed are refreshed.
    for (int i = count() - 1; i >= 0; --i) {
        if (!hasKey(fields, m_fields[static_cast<std::size_t>(i)].key)) {
            beginRemoveRows({}, i, i);
            m_fields.erase(m_fields.begin() + i);
            endRemoveRows();
        }
    }
    // After the removals, the rows left are in the same relative order as in fields. So a key that
    // is not at its position must be new, and is inserted there. For example, m_fields = [A, C]
    // and fields = [A, B, C] keeps A, inserts B at 1, then finds C at 2.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i < m_fields.size() && m_fields[i].key == fields[i].key) {
            if (!sameField(m_fields[i], fields[i])) {
                m_fields[i] = fields[i];
                emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            }
            continue;
        }
        const int row = static_cast<int>(i);
        beginInsertRows({}, row, row);
        m_fields.insert(m_fields.begin() + row, fields[i]);
        endInsertRows();
    }
    if (count() != before)
        emit countChanged();
}

int CinequillPlanFieldList::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent has no children.
    return parent.isValid() ? 0 : count();
}

QVariant CinequillPlanFieldList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const PlanField& field = m_fields[static_cast<std::size_t>(index.row())];
    switch (role) {
    case KeyRole: return field.key;
    // The display role shows the label, like LabelRole.
    case Qt::DisplayRole:
    case LabelRole: return field.label;
    case KindRole: return field.isLength ? QStringLiteral("length") : QStringLiteral("number");
    case MinRole: return field.min;
    case MaxRole: return field.max;
    case DecimalsRole: return field.decimals;
    case SuffixRole: return field.suffix;
    default: return {};
    }
}

QHash<int, QByteArray> CinequillPlanFieldList::roleNames() const
{
    // These names are the ones the panel's Repeater delegates read as model properties.
    return {{KeyRole, "key"}, {LabelRole, "label"}, {KindRole, "kind"}, {MinRole, "min"},
            {MaxRole, "max"}, {DecimalsRole, "decimals"}, {SuffixRole, "suffix"}};
}

}  // namespace cinequill
