// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillBassPlot: every seat's bass level from 20 to 200 Hz, one line per seat, the main
// listening position bold, the 20 to 80 Hz band of the figures shaded and the room's axial modes
// marked on the frequency axis. A cursor (a line and a frequency) shows one reading: the pointer
// puts it on the line nearest to it, the keyboard moves it (moveCursor), and `reading` says it in
// words for the tooltip and a screen reader.
//
//   CinequillBassPlot { bass: bassModel; Keys.onLeftPressed: moveCursor(0, -1) }
#pragma once

#include "planner_panel/plan_bass.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class CinequillBassPlot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(cinequill::CinequillPlanBass* bass READ bass WRITE setBass NOTIFY bassChanged FINAL)
    // The line under the cursor (the seats row-major, then the main listening position), or -1.
    Q_PROPERTY(int cursorLine READ cursorLine NOTIFY cursorChanged FINAL)
    Q_PROPERTY(int cursorFrequency READ cursorFrequency NOTIFY cursorChanged FINAL)
    // "Row 1, seat 2 at 45.3 Hz: 3.2 dB", or "" without a cursor.
    Q_PROPERTY(QString reading READ reading NOTIFY cursorChanged FINAL)
    // The key to the lines, in their order: {name ("R1 S2", "main listening position"), colour, bold}.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY legendChanged FINAL)

public:
    explicit CinequillBassPlot(QQuickItem* parent = nullptr);

    CinequillPlanBass* bass() const { return m_bass; }
    void setBass(CinequillPlanBass* bass);
    int cursorLine() const { return m_line; }
    int cursorFrequency() const { return m_frequency; }
    QString reading() const;
    QVariantList legend() const;

    void paint(QPainter* painter) override;

    // Puts the cursor on the line nearest to a point of the item, at the frequency under it.
    Q_INVOKABLE void pointAt(QPointF point);
    // Steps through the lines (wrapping) and along the frequencies; the first step starts at the
    // main listening position at 40 Hz.
    Q_INVOKABLE void moveCursor(int lines, int frequencies);
    Q_INVOKABLE void clearCursor();

    // Where the plot's frame lies in the item.
    QRectF frame() const;

signals:
    void bassChanged();
    void cursorChanged();
    void legendChanged();

private:
    int lineCount() const;
    const std::vector<double>* lineLevels(int line) const;
    void setCursor(int line, int frequency);

    QPointer<CinequillPlanBass> m_bass;
    int m_line = -1;
    int m_frequency = -1;
};

}  // namespace cinequill
