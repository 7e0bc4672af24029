// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillPlanDrawing: one live drawing of the panel's plan, painted from the planner's report
// (never from a second computation): the to-scale plan view, the to-scale section, or the plot
// of the room's modes. It repaints whenever the plan changes, and answers tooltipAt() with the
// numbers of the seat or speaker under a point; the same places are listed by hitCount(),
// hitArea() and hitText() for the keyboard, which walks through them.
//
//   CinequillPlanDrawing { planModel: model; view: CinequillPlanDrawing.SectionView }
#pragma once

#include "planner_panel/plan_panel_model.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace cinequill {

// A place in a drawing that has a tooltip, in the item's coordinates.
struct DrawingHit {
    QRectF area;
    QString text;
};

class CinequillPlanDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(cinequill::CinequillPlanPanelModel* planModel READ planModel WRITE setPlanModel NOTIFY planModelChanged FINAL)
    Q_PROPERTY(View view READ view WRITE setView NOTIFY viewChanged FINAL)
    // The places with numbers of their own in the last painting: seats, speakers, the projector.
    Q_PROPERTY(int hitCount READ hitCount NOTIFY hitsChanged FINAL)

public:
    enum View { PlanView, SectionView, RoomModes };
    Q_ENUM(View)

    explicit CinequillPlanDrawing(QQuickItem* parent = nullptr);

    CinequillPlanPanelModel* planModel() const { return m_model; }
    void setPlanModel(CinequillPlanPanelModel* model);
    View view() const { return m_view; }
    void setView(View view);

    void paint(QPainter* painter) override;
    // The numbers of the seat or speaker at a point of the item, or "" where there is none.
    Q_INVOKABLE QString tooltipAt(QPointF point) const;
    const std::vector<DrawingHit>& hits() const { return m_hits; }
    int hitCount() const { return static_cast<int>(m_hits.size()); }
    // The place's area in the item and its numbers; an empty area and text past the end.
    Q_INVOKABLE QRectF hitArea(int index) const;
    Q_INVOKABLE QString hitText(int index) const;

signals:
    void planModelChanged();
    void viewChanged();
    void hitsChanged();

private:
    QPointer<CinequillPlanPanelModel> m_model;
    View m_view = PlanView;
    std::vector<DrawingHit> m_hits;  // from the last paint
    planner::PlanRoom m_paintedRoom{0, 0, 0, 0};  // the room the mode plot shows
};

// The painters, one per view, each filling `hits` for the tooltips.
void paintPlanView(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model, std::vector<DrawingHit>& hits);
void paintSectionView(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model, std::vector<DrawingHit>& hits);
void paintRoomModes(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model);

}  // namespace cinequill
