// SPDX-License-Identifier: GPL-3.0-or-later
#include "planner_panel/plan_bass_plot.h"

#include "planner_panel/plan_drawing_style.h"
#include "planner_panel/plan_units.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cinequill {
namespace {

namespace style = drawing_style;

// Seat lines in turn, the sheet's; the main listening position is black.
const QColor kSeatColours[] = {style::rgb(0.18, 0.42, 0.82), style::rgb(0.85, 0.33, 0.10), style::rgb(0.10, 0.55, 0.20),
                               style::rgb(0.60, 0.20, 0.65), style::rgb(0.80, 0.62, 0.00), style::rgb(0.00, 0.60, 0.65),
                               style::rgb(0.85, 0.12, 0.40), style::rgb(0.45, 0.35, 0.20)};
// Fills the frequency band that the figures are taken over, behind the grid.
const QColor kBand = style::rgb(0.93, 0.95, 1.0);

// Margins in pixels around the plotting frame: room for level labels on the left and frequency
// labels below.
constexpr double kLeftSpace = 40;
constexpr double kBottomSpace = 30;
constexpr double kInset = 8;
constexpr double kRightSpace = 24;  // the last frequency's label ("200 Hz") is centred on the edge
// The frequency the keyboard's cursor starts at: within the band, where seats differ.
constexpr double kStartHz = 40;

}  // namespace

// A resize changes the frame, so the plot is painted again.
CinequillBassPlot::CinequillBassPlot(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void CinequillBassPlot::setBass(CinequillPlanBass* bass)
{
    if (m_bass == bass)
        return;
    if (m_bass)
        disconnect(m_bass, nullptr, this, nullptr);
    m_bass = bass;
    if (m_bass) {
        // A new set of levels may have fewer seats; with none at all, the count is 0 and the
        // cursor is cleared instead.
        connect(m_bass, &CinequillPlanBass::levelsChanged, this, [this] {
            // The seats may have gone: a cursor past the last line moves onto it.
            if (m_line >= lineCount())
                setCursor(lineCount() - 1, m_frequency);
            else
                emit cursorChanged();
            emit legendChanged();
            update();
        });
    }
    emit bassChanged();
    emit legendChanged();
    update();
}

// One entry per plot line, in drawing order, with the same colours as paint uses and the last
// entry for the main listening position.
QVariantList CinequillBassPlot::legend() const
{
    QVariantList key;
    const int lines = lineCount();
    for (int line = 0; line < lines; ++line) {
        const bool mlp = line == lines - 1;
        const auto& seats = m_bass->levels()->seats;
        key.append(QVariantMap{
            {QStringLiteral("name"), mlp ? QStringLiteral("main listening position")
                                         : QStringLiteral("R%1 S%2")
                                               .arg(seats[static_cast<std::size_t>(line)].row)
                                               .arg(seats[static_cast<std::size_t>(line)].seat)},
            {QStringLiteral("colour"), mlp ? style::kInk : kSeatColours[static_cast<std::size_t>(line) % std::size(kSeatColours)]},
            {QStringLiteral("bold"), mlp}});
    }
    return key;
}

// Seats plus one line for the main listening position, or 0 while there are no levels.
int CinequillBassPlot::lineCount() const
{
    if (!m_bass || !m_bass->levels())
        return 0;
    return static_cast<int>(m_bass->levels()->seats.size()) + 1;
}

// Returns null for a line outside the range, so callers inside the range dereference it directly.
const std::vector<double>* CinequillBassPlot::lineLevels(int line) const
{
    if (line < 0 || line >= lineCount())
        return nullptr;
    const auto& levels = *m_bass->levels();
    return static_cast<std::size_t>(line) < levels.seats.size() ? &levels.seats[static_cast<std::size_t>(line)].levelsDb
                                                                  : &levels.mlpLevelsDb;
}

// Empty when the cursor is off.
QString CinequillBassPlot::reading() const
{
    return m_bass && m_line >= 0 ? m_bass->reading(m_line, m_frequency) : QString();
}

// A negative line clears the cursor, and the frequency is set to -1 with it, whatever was passed.
void CinequillBassPlot::setCursor(int line, int frequency)
{
    if (line == m_line && frequency == m_frequency)
        return;
    m_line = line;
    m_frequency = line < 0 ? -1 : frequency;
    emit cursorChanged();
    update();
}

// Width and height are kept at least 1 so pointAt never divides by zero on a tiny item.
QRectF CinequillBassPlot::frame() const
{
    return QRectF(kLeftSpace, kInset, std::max(1.0, width() - kLeftSpace - kRightSpace),
                  std::max(1.0, height() - kInset - kBottomSpace));
}

// Puts the cursor on the line drawn nearest the pointer, at the computed frequency nearest it;
// with no lines it does nothing.
void CinequillBassPlot::pointAt(QPointF point)
{
    const int lines = lineCount();
    if (lines == 0)
        return;
    const auto& levels = *m_bass->levels();
    const planner::BassAxes& axes = m_bass->axes();
    const QRectF f = frame();
    // The frequency under the pointer, then the line nearest to it there.
    const double along = std::clamp((point.x() - f.left()) / f.width(), 0.0, 1.0);
    // The frequency axis is logarithmic: with 20 and 200 Hz at the ends, a point halfway across is
    // 20 × 10^0.5, about 63 Hz.
    const double hz = axes.lowHz * std::pow(axes.highHz / axes.lowHz, along);
    int frequency = 0;
    for (std::size_t k = 0; k < levels.frequenciesHz.size(); ++k) {
        // Distance is compared as a ratio, so between 50 and 63 Hz the pointer at 56 Hz picks
        // whichever is fewer octaves away.
        if (std::abs(std::log(levels.frequenciesHz[k] / hz)) <
            std::abs(std::log(levels.frequenciesHz[static_cast<std::size_t>(frequency)] / hz)))
            frequency = static_cast<int>(k);
    }
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    // Lines are compared in pixels at that one frequency; a tie keeps the lower line.
    for (int line = 0; line < lines; ++line) {
        const double y = f.top() + (1 - axes.levelFraction((*lineLevels(line))[static_cast<std::size_t>(frequency)])) * f.height();
        if (std::abs(y - point.y()) < best) {
            best = std::abs(y - point.y());
            nearest = line;
        }
    }
    setCursor(nearest, frequency);
}

void CinequillBassPlot::moveCursor(int lines, int frequencies)
{
    const int count = lineCount();
    if (count == 0)
        return;
    const int last = static_cast<int>(m_bass->levels()->frequenciesHz.size()) - 1;
    // With no cursor yet, any key puts it on the main listening position at the first frequency of
    // at least kStartHz, or the last frequency if none reaches it.
    if (m_line < 0) {
        int start = 0;
        while (start < last && m_bass->levels()->frequenciesHz[static_cast<std::size_t>(start)] < kStartHz)
            ++start;
        setCursor(count - 1, start);
        return;
    }
    setCursor(((m_line + lines) % count + count) % count, std::clamp(m_frequency + frequencies, 0, last));
}

void CinequillBassPlot::clearCursor()
{
    setCursor(-1, -1);
}

void CinequillBassPlot::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(boundingRect(), style::kPaper);
    p.setFont(style::labelFont());
    if (!m_bass || !m_bass->levels()) {
        p.setPen(style::kInk);
        p.drawText(boundingRect(), Qt::AlignCenter, QStringLiteral("Working out the bass of this large room…"));
        return;
    }
    const auto& levels = *m_bass->levels();
    const planner::BassAxes& axes = m_bass->axes();
    const QRectF f = frame();
    const auto fx = [&](double hz) { return f.left() + axes.fraction(hz) * f.width(); };
    const auto fy = [&](double db) { return f.top() + (1 - axes.levelFraction(db)) * f.height(); };

    // The band runs from the left edge to bandHighHz.
    p.fillRect(QRectF(QPointF(fx(axes.lowHz), f.top()), QPointF(fx(axes.bandHighHz), f.bottom())), kBand);
    // The 1e-9 lets the top step in, though repeated adding may leave it a hair above highDb; only
    // that top label gets " dB".
    for (double db = axes.lowDb; db <= axes.highDb + 1e-9; db += axes.stepDb) {
        p.setPen(QPen(style::kFaint, 0.6));
        p.drawLine(QPointF(f.left(), fy(db)), QPointF(f.right(), fy(db)));
        p.setPen(style::kInk);
        p.drawText(QRectF(0, fy(db) - 7, kLeftSpace - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   formatNumber(db, 0) + (db + axes.stepDb > axes.highDb + 1e-9 ? QStringLiteral(" dB") : QString()));
    }
    for (const double hz : planner::bassFrequencyTicks()) {
        p.setPen(QPen(style::kFaint, 0.6));
        p.drawLine(QPointF(fx(hz), f.top()), QPointF(fx(hz), f.bottom()));
        p.setPen(style::kInk);
        // Only the label at highHz gets " Hz", the one kRightSpace leaves room for.
        p.drawText(QRectF(fx(hz) - 20, f.bottom() + 14, 40, 14), Qt::AlignCenter,
                   formatNumber(hz, 0) + (hz == axes.highHz ? QStringLiteral(" Hz") : QString()));
    }

    p.save();
    // Clipping keeps lines whose levels fall outside the level axis inside the frame.
    p.setClipRect(f);
    const int lines = lineCount();
    for (int line = 0; line < lines; ++line) {
        const bool mlp = line == lines - 1;
        QPainterPath path;
        const auto& values = *lineLevels(line);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const QPointF at(fx(levels.frequenciesHz[k]), fy(values[k]));
            if (k == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        // Seat colours repeat after eight seats; the main listening position is thicker and in
        // ink, as the legend marks it bold.
        p.setPen(QPen(mlp ? style::kInk : kSeatColours[static_cast<std::size_t>(line) % std::size(kSeatColours)],
                      mlp ? 2.6 : 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.restore();
    p.setPen(QPen(style::kInk, 1));
    p.drawRect(f);

    // Axial modes: a red mark up from the frequency axis, named where there is room.
    double lastLabel = -1e9;
    for (const auto& mode : m_bass->axialModes()) {
        // Modes below the axis are skipped, so the first mark drawn is the lowest one in range.
        if (mode.frequencyHz < axes.lowHz)
            continue;
        const double x = fx(mode.frequencyHz);
        p.setPen(QPen(style::kBlocked, 1.5));
        p.drawLine(QPointF(x, f.bottom() - 7), QPointF(x, f.bottom()));
        // A mark closer than 18 pixels to the last named one is drawn but not named.
        if (x - lastLabel > 18) {
            p.drawText(QRectF(x - 12, f.bottom() + 1, 24, 12), Qt::AlignCenter, QString::fromStdString(mode.name));
            lastLabel = x;
        }
    }

    // A dashed line at the cursor's frequency and a dot on the chosen line's level there.
    if (m_line >= 0) {
        const double hz = levels.frequenciesHz[static_cast<std::size_t>(m_frequency)];
        const QPointF at(fx(hz), fy((*lineLevels(m_line))[static_cast<std::size_t>(m_frequency)]));
        p.setPen(QPen(style::kInk, 0.8, Qt::DashLine));
        p.drawLine(QPointF(at.x(), f.top()), QPointF(at.x(), f.bottom()));
        p.setPen(QPen(style::kInk, 1.5));
        p.setBrush(style::kBeam);
        p.drawEllipse(at, 4.5, 4.5);
        p.setBrush(Qt::NoBrush);
    }
}

}  // namespace cinequill
