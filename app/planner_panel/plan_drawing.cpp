// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_drawing.h"

#include "planner_panel/plan_drawing_style.h"

#include <QPainter>
#include <QScopeGuard>

#include <algorithm>

namespace cinequill {

CinequillPlanDrawing::CinequillPlanDrawing(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Antialiasing is on for the item's smooth lines, and hover events are left to QML.
    setAntialiasing(true);
    setAcceptHoverEvents(false);  // the QML side's HoverHandler asks tooltipAt()
}

void CinequillPlanDrawing::setPlanModel(CinequillPlanPanelModel* model)
{
    // Setting the same model again returns early, so its signals are never connected twice.
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &CinequillPlanPanelModel::planChanged, this, [this] {
            // The mode plot depends on the room alone; a drag of any other value leaves it be.
            if (m_view == RoomModes && m_model && m_model->plan().room == m_paintedRoom)
                return;
            update();
        });
    // The plan view draws the picked seat's lines to its speakers.
    if (m_model)
        connect(m_model, &CinequillPlanPanelModel::selectedSeatChanged, this, [this] {
            if (m_view == PlanView)
                update();
        });
    // Repaints even when the model was set to null, so the old drawing and its hits go away.
    update();
    emit planModelChanged();
}

void CinequillPlanDrawing::setView(View view)
{
    if (m_view == view)
        return;
    m_view = view;
    update();
    emit viewChanged();
}

void CinequillPlanDrawing::paint(QPainter* painter)
{
    // Painting happens while the GUI thread waits for the scene to be synchronised; those who
    // read the places hear of the new ones through the event loop.
    const std::vector<DrawingHit> before = std::move(m_hits);
    m_hits.clear();
    // The guard runs on every exit, the early return included, so a drawing that lost all its hits
    // also announces it.
    const auto announce = qScopeGuard([&] {
        const bool same = before.size() == m_hits.size() &&
                          std::equal(before.begin(), before.end(), m_hits.begin(), [](const DrawingHit& a, const DrawingHit& b) {
                              return a.area == b.area && a.text == b.text;
                          });
        if (!same)
            QMetaObject::invokeMethod(this, &CinequillPlanDrawing::hitsChanged, Qt::QueuedConnection);
    });
    // With no model or an item too small, nothing is drawn and the hit list stays empty.
    if (!m_model || width() <= 4 || height() <= 4)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF area(0, 0, width(), height());
    switch (m_view) {
    case PlanView: paintPlanView(*painter, area, *m_model, m_hits); break;
    case SectionView: paintSectionView(*painter, area, *m_model, m_hits); break;
    case RoomModes:
        paintRoomModes(*painter, area, *m_model);
        // The room just drawn is remembered, so the planChanged handler can skip repaints that
        // leave the room the same.
        m_paintedRoom = m_model->plan().room;
        break;
    }
}

QString CinequillPlanDrawing::tooltipAt(QPointF point) const
{
    // The last drawn on top wins: speakers are drawn after seats.
    for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it) {
        if (it->area.contains(point))
            return it->text;
    }
    return {};
}

QRectF CinequillPlanDrawing::hitArea(int index) const
{
    // An index outside 0..hitCount()−1 gives an empty rectangle instead of reading past the
    // vector.
    return index >= 0 && index < hitCount() ? m_hits[static_cast<std::size_t>(index)].area : QRectF();
}

QString CinequillPlanDrawing::hitText(int index) const
{
    return index >= 0 && index < hitCount() ? m_hits[static_cast<std::size_t>(index)].text : QString();
}

void paintRoomModes(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model)
{
    const planner::PlanReport& report = model.report();
    painter.fillRect(area, drawing_style::kPaper);
    // The margins leave space for the legend above, the axis labels below and the Schroeder label
    // on the right.
    const QRectF plot = area.adjusted(36, 14, -30, -24);
    // Linear from 0 Hz at the left edge to kMaxModeHz at the right, e.g. 100 Hz lands halfway if
    // kMaxModeHz is 200.
    const auto xOf = [&](double hz) { return plot.left() + plot.width() * hz / planner::kMaxModeHz; };

    painter.setFont(drawing_style::labelFont());
    painter.setPen(QPen(drawing_style::kInk, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Ticks every 50 Hz from 0 to 200; only the last label carries the unit.
    for (int hz = 0; hz <= 200; hz += 50) {
        const double x = xOf(hz);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        painter.drawText(QRectF(x - 30, plot.bottom() + 5, 60, 14), Qt::AlignHCenter | Qt::AlignTop,
                         hz == 200 ? QStringLiteral("200 Hz") : QString::number(hz));
    }
    // Axial modes carry the most energy, oblique the least: the bars' heights say so.
    for (const planner::RoomMode& mode : report.roomModes) {
        // Bar heights as fractions of the plot: axial 1.0, tangential 0.66, oblique 0.4.
        const double share = mode.kind == planner::ModeKind::Axial ? 1.0 : mode.kind == planner::ModeKind::Tangential ? 0.66 : 0.4;
        painter.setPen(QPen(drawing_style::modeColor(mode.kind), 1.4));
        const double x = xOf(mode.frequencyHz);
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() - plot.height() * share));
    }
    // The Schroeder line is drawn only when its frequency is positive and falls inside the axis.
    if (report.schroederHz > 0 && report.schroederHz <= planner::kMaxModeHz) {
        const double x = xOf(report.schroederHz);
        painter.setPen(QPen(drawing_style::kInk, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.drawText(QRectF(x + 4, plot.top() - 2, 160, 14), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Schroeder ") + model.schroederText());
    }
    // Legend.
    double x = plot.left();
    for (const auto kind : {planner::ModeKind::Axial, planner::ModeKind::Tangential, planner::ModeKind::Oblique}) {
        painter.setPen(QPen(drawing_style::modeColor(kind), 3));
        painter.drawLine(QPointF(x, area.top() + 7), QPointF(x + 12, area.top() + 7));
        painter.setPen(drawing_style::kInk);
        // The kind's name is a string view, so its size is passed explicitly rather than relying
        // on a terminating null.
        const QString name = QString::fromLatin1(planner::modeKindName(kind).data(), static_cast<qsizetype>(planner::modeKindName(kind).size()));
        painter.drawText(QRectF(x + 15, area.top(), 80, 14), Qt::AlignLeft | Qt::AlignVCenter, name);
        // Each legend entry takes 90 px: a 12 px swatch, a 3 px gap and up to 80 px of text.
        x += 90;
    }
}

}  // namespace cinequill
