// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillPlanFieldList: one group of the plan's fields as a list model for the panel's
// Repeaters. A new set of fields (a row added, speakers made custom) is applied as insertions
// and removals of the fields that came or went and data changes of the ones whose range
// changed, so the boxes of the fields that stay are kept, the focused one included.
//
//   CinequillPlanFieldList list;
//   list.setFields(planFields(plan, "Seating"));   // rows come and go; the others stay
#pragma once

#include "planner_panel/plan_fields.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace cinequill {

class CinequillPlanFieldList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plan panel's model")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole, KindRole, MinRole, MaxRole, DecimalsRole, SuffixRole };

    explicit CinequillPlanFieldList(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_fields.size()); }
    const std::vector<PlanField>& fields() const { return m_fields; }
    void setFields(std::vector<PlanField> fields);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    std::vector<PlanField> m_fields;
};

}  // namespace cinequill
