// SPDX-License-Identifier: GPL-3.0-or-later
//
// The plan view (looking down, the screen wall at the top) and the section (looking from the
// left wall, the screen wall at the left), both to scale, drawn from the report's numbers.
#include "planner/geometry.h"
#include "planner_panel/plan_drawing.h"
#include "planner_panel/plan_drawing_style.h"
#include "planner_panel/plan_report_rows.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace cinequill {
namespace {

namespace style = drawing_style;
using planner::Plan;
using planner::PlanReport;

// Padding in pixels kept clear on every side of a view before the room is scaled into it.
constexpr double kMargin = 14;
// Extra pixels reserved under the drawing for the scale bar, which drawScaleBar places 8 px above
// the area's bottom edge.
constexpr double kScaleBarSpace = 16;

// Metres to the item's pixels for one view: a uniform scale and an origin.
struct Mapping {
    // Pixels per metre, the same on both axes, so the room keeps its proportions.
    double scale = 1;
    QPointF origin;  // where (0, 0) of the view's two axes lands
    bool flipVertical = false;  // the section's z grows upward
    // Maps a point given in metres along the view's two axes to pixels. "across" runs right, and
    // "along" runs down, or up when flipVertical is set.
    QPointF at(double across, double along) const
    {
        return {origin.x() + across * scale, flipVertical ? origin.y() - along * scale : origin.y() + along * scale};
    }
    // Converts a distance to pixels with no origin, for radii and bar lengths.
    double length(double metres) const { return metres * scale; }
};

// Picks the largest scale at which the whole widthM × heightM box fits the margined area, then
// centres it. For a 400 × 300 area and a 5 × 8 m room, the inner box is 372 × 256, so the scale is
// min(74.4, 32) = 32, left is 14 + (372 − 160) / 2 = 120 and top is 14.
Mapping fit(const QRectF& area, double widthM, double heightM, bool flip)
{
    const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin - kScaleBarSpace);
    Mapping mapping;
    // When the area is smaller than its margins, the ratios go negative. The 1e-6 floor keeps the
    // scale positive, so the drawing shrinks to nearly a point instead of turning inside out.
    mapping.scale = std::max(1e-6, std::min(inner.width() / widthM, inner.height() / heightM));
    const double left = inner.left() + (inner.width() - widthM * mapping.scale) / 2;
    const double top = inner.top() + (inner.height() - heightM * mapping.scale) / 2;
    // When flipped, the origin sits at the box's bottom edge, so height zero (the floor) lands at
    // the bottom and heights grow upward.
    mapping.origin = QPointF(left, flip ? top + heightM * mapping.scale : top);
    mapping.flipVertical = flip;
    return mapping;
}

// Passes the string_view's length explicitly, since its data need not end in a terminator.
QString roleText(planner::SpeakerRole role)
{
    const std::string_view name = planner::roleName(role);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Draws a bar one metre long, or three feet long in feet mode, with end ticks and a label, at the
// current scale. At 32 px/m the metric bar is 32 px wide.
void drawScaleBar(QPainter& painter, const QRectF& area, const Mapping& mapping, DisplayUnit unit)
{
    const bool metric = unit == DisplayUnit::Metres;
    const double metres = metric ? 1.0 : 3 * kMetresPerFoot;
    // The bar starts inside the left margin, in the strip that fit leaves free below the room.
    const QPointF start(area.left() + kMargin, area.bottom() - 8);
    const QPointF end = start + QPointF(mapping.length(metres), 0);
    painter.setPen(QPen(style::kInk, 1.5));
    painter.drawLine(start, end);
    painter.drawLine(start + QPointF(0, -3), start + QPointF(0, 3));
    painter.drawLine(end + QPointF(0, -3), end + QPointF(0, 3));
    painter.setFont(style::labelFont());
    painter.drawText(QRectF(end.x() + 4, start.y() - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     metric ? QStringLiteral("1 m") : QStringLiteral("3 ft"));
}

// A filled diamond with no outline; size is the distance from the centre to each tip.
void drawDiamond(QPainter& painter, QPointF centre, double size, const QColor& color)
{
    QPainterPath path;
    path.moveTo(centre + QPointF(0, -size));
    path.lineTo(centre + QPointF(size, 0));
    path.lineTo(centre + QPointF(0, size));
    path.lineTo(centre + QPointF(-size, 0));
    path.closeSubpath();
    painter.fillPath(path, color);
}

// A missing clearance counts as clear, zero counts as clear, and only a negative value means a
// head is in the way.
bool clears(const std::optional<double>& clearance)
{
    return !clearance || *clearance >= 0;
}

// The seat the speaker angles are told from in a tooltip: the primary row's seat nearest the
// main listening position.
const planner::SeatReport* mainSeat(const Plan& plan, const PlanReport& report)
{
    // Among the seats of the plan's primary row, keeps the one whose x is closest to the room's
    // centre line. The strict < keeps the earlier seat on a tie, and the result is null when the
    // report has no seat in that row.
    const planner::SeatReport* best = nullptr;
    const double centre = plan.room.widthM / 2;
    for (const planner::SeatReport& seat : report.seats) {
        if (seat.row == plan.seating.primaryRow && (!best || std::abs(seat.xM - centre) < std::abs(best->xM - centre)))
            best = &seat;
    }
    return best;
}

// Builds the speaker's position and amplifier text, then appends the angles and distance as heard
// from mainSeat. Every seat entry with the speaker's role adds its own clause.
QString speakerTooltip(const Plan& plan, const PlanReport& report, const planner::SpeakerReport& speaker, DisplayUnit unit)
{
    QString text = QStringLiteral("%1: %2 from the left wall, %3 from the screen wall, %4 above the floor; amplifier %5 W")
                       .arg(roleText(speaker.role), formatLength(speaker.xM, unit), formatLength(speaker.yM, unit),
                            formatLength(speaker.zM, unit), formatNumber(speaker.amplifierW, 0));
    if (const planner::SeatReport* seat = mainSeat(plan, report)) {
        for (const planner::SeatSpeakerReport& heard : seat->speakers) {
            if (heard.role == speaker.role) {
                text += QStringLiteral("; from row %1, seat %2: azimuth %3, elevation %4, %5 m, %6")
                            .arg(seat->row)
                            .arg(seat->seat)
                            .arg(formatDegrees(heard.azimuthDeg), formatDegrees(heard.elevationDeg), formatNumber(heard.distanceM, 2),
                                 heard.ok ? QStringLiteral("in range") : QStringLiteral("out of range"));
            }
        }
    }
    return text;
}

// The picked seat's lines to its speakers: red where another head is in the way (and that
// head ringed red), faint green where the line is clear.
void drawSelectedSeatLines(QPainter& painter, const Mapping& map, const CinequillPlanPanelModel& model)
{
    // A negative index, or one past the report's seats, draws nothing; this is how "no seat
    // picked" shows.
    const int selected = model.selectedSeat();
    const PlanReport& report = model.report();
    if (selected < 0 || selected >= static_cast<int>(report.seats.size()))
        return;
    const planner::SeatReport& seat = report.seats[static_cast<std::size_t>(selected)];
    const QPointF ear = map.at(seat.xM, seat.yM);
    for (const planner::SeatSpeakerReport& heard : seat.speakers) {
        // Each heard entry is tied to the first report speaker with the same role. An entry with
        // no such speaker draws no line.
        const auto speaker = std::find_if(report.speakers.begin(), report.speakers.end(),
                                          [&](const planner::SpeakerReport& s) { return s.role == heard.role; });
        if (speaker == report.speakers.end())
            continue;
        QColor clearColor = style::kClear;
        clearColor.setAlphaF(0.45);
        // The pen set here stays in effect for the ring drawn around the blocking head below. A
        // blocked line therefore rings that head in the same thick red.
        painter.setPen(heard.clear ? QPen(clearColor, 1) : QPen(style::kBlocked, 2.2));
        painter.drawLine(map.at(speaker->xM, speaker->yM), ear);
        if (!heard.blockedBy)
            continue;
        // The blocking head is found by matching row and seat numbers, not by index, among the
        // report's seats.
        for (const planner::SeatReport& other : report.seats) {
            if (other.row == heard.blockedBy->row && other.seat == heard.blockedBy->seat)
                painter.drawEllipse(map.at(other.xM, other.yM), 6.0, 6.0);
        }
    }
    // The picked seat's own ring is drawn last, in ink, so it sits on top of its lines.
    painter.setPen(QPen(style::kInk, 2));
    painter.drawEllipse(ear, 4.0, 4.0);
}

// The subwoofers, as dark squares marked "SW" (the default one while the plan lists none).
void drawSubwoofers(QPainter& painter, const Mapping& map, const Plan& plan, DisplayUnit unit, std::vector<DrawingHit>& hits)
{
    // Uses effectiveSubwoofers rather than plan.subwoofers, so the default subwoofer still appears
    // while the plan lists none.
    const auto subwoofers = planner::effectiveSubwoofers(plan);
    for (std::size_t i = 0; i < subwoofers.size(); ++i) {
        const planner::PlanSubwoofer& sub = subwoofers[i];
        const QPointF at = map.at(sub.xM, sub.yM);
        const QRectF box(at - QPointF(5, 5), at + QPointF(5, 5));
        painter.fillRect(box, style::kSubwoofer);
        painter.setPen(style::kSubwoofer);
        // A lone subwoofer is labelled "SW"; with several they are "SW1", "SW2" and so on,
        // numbered from one in list order.
        painter.drawText(QRectF(at.x() + 6, at.y() - 12, 40, 11), Qt::AlignLeft | Qt::AlignVCenter,
                         subwoofers.size() == 1 ? QStringLiteral("SW") : QStringLiteral("SW%1").arg(i + 1));
        // The hover area is the 10 px square grown by 2 px on each side. Its tooltip numbers the
        // subwoofer from one, like its label.
        hits.push_back({box.adjusted(-2, -2, 2, 2),
                        QStringLiteral("Subwoofer %1: %2 from the left wall, %3 from the screen wall, %4 above the floor; "
                                       "gain %5 dB, delay %6 ms, polarity %7")
                            .arg(i + 1)
                            .arg(formatLength(sub.xM, unit), formatLength(sub.yM, unit), formatLength(sub.zM, unit),
                                 formatNumber(sub.gainDb, 1), formatNumber(sub.delayMs, 1),
                                 sub.polarity < 0 ? QStringLiteral("inverted") : QStringLiteral("normal"))});
    }
}

}  // namespace

// Plan view: across is x from the left wall, along is y from the screen wall, with no flip, so the
// screen wall is at the top. Items are painted back to front: beam, walls, seats, projector,
// speakers, the picked seat's lines, subwoofers, listener, reflections, then the scale bar. Each
// hoverable item pushes its own rect and tooltip onto hits.
void paintPlanView(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model, std::vector<DrawingHit>& hits)
{
    const Plan& plan = model.plan();
    const PlanReport& report = model.report();
    const double roomW = plan.room.widthM;
    const double roomL = plan.room.lengthM;
    const Mapping map = fit(area, roomW, roomL, false);
    painter.fillRect(area, style::kPaper);
    painter.setFont(style::labelFont());

    // The beam, from the lens to the screen's width.
    const double throwM = report.projector.throwDistanceM;
    const double centreX = roomW / 2;
    QPainterPath beam;
    // The beam's apex is the lens, clamped to the room length, so a throw longer than the room
    // stays inside the drawing.
    beam.moveTo(map.at(centreX, std::min(throwM, roomL)));
    beam.lineTo(map.at(centreX - report.screen.widthM / 2, 0));
    beam.lineTo(map.at(centreX + report.screen.widthM / 2, 0));
    beam.closeSubpath();
    painter.fillPath(beam, style::kBeam);

    // Walls and screen.
    painter.setPen(QPen(style::kWall, 2));
    // The walls are the room's outline from corner (0, 0) to corner (width, length).
    painter.drawRect(QRectF(map.at(0, 0), map.at(roomW, roomL)));
    painter.setPen(QPen(style::kScreen, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(map.at(centreX - report.screen.widthM / 2, 0), map.at(centreX + report.screen.widthM / 2, 0));

    // Seats, green where every sightline and the beam clear the heads, red where one is blocked.
    // A row that reaches past the back wall is cut at the wall, which is marked red there.
    const QVariantList seatRows = model.seatChecks();
    // Seat depth is 70% of the row pitch, capped at 0.9 m. A 1.2 m pitch gives 0.84 m, while a 1.5
    // m pitch gives 1.05 m, which is cut to 0.9 m.
    const double seatDepth = std::min(plan.seating.rowPitchM * 0.7, 0.9);
    // Only whether a row runs past the back wall matters here; the pair's contents are unused in
    // this view.
    const std::optional<std::pair<int, double>> pastWall = rowPastBackWall(plan);
    // The clip is saved and restored, so only the seats are cut at the walls. The extra pixel
    // keeps seats flush with the wall from losing their outline.
    painter.save();
    painter.setClipRect(QRectF(map.at(0, 0), map.at(roomW, roomL)).normalized().adjusted(-1, -1, 1, 1));
    for (std::size_t i = 0; i < report.seats.size(); ++i) {
        const planner::SeatReport& seat = report.seats[i];
        // A seat is green only if all five clearances pass: the sightline upright and reclined,
        // and the beam upright, reclined and standing.
        const bool ok = clears(seat.sightlineClearanceM.upright) && clears(seat.sightlineClearanceM.reclined) &&
                        clears(seat.beamClearanceM.upright) && clears(seat.beamClearanceM.reclined) &&
                        clears(seat.beamClearanceM.standing);
        // The seat's box spans 90% of the seat width and lies mostly behind the eye point: 30% of
        // the depth in front of it and 70% behind.
        const QRectF rect(map.at(seat.xM - plan.seating.seatWidthM * 0.45, seat.yM - seatDepth * 0.3),
                          map.at(seat.xM + plan.seating.seatWidthM * 0.45, seat.yM + seatDepth * 0.7));
        painter.setPen(QPen(ok ? style::kClear : style::kBlocked, 1.5));
        QColor fill = style::kSeat;
        fill.setAlphaF(0.3);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, 3, 3);
        painter.setBrush(Qt::NoBrush);
        // Only seats with a matching entry in the model's seatChecks get a hover area, which shows
        // that entry's "sentence". The area is cut to the room so it matches the clipped box.
        if (i < static_cast<std::size_t>(seatRows.size()))
            hits.push_back({rect.intersected(QRectF(map.at(0, 0), map.at(roomW, roomL)).normalized()),
                            seatRows[static_cast<qsizetype>(i)].toMap().value(QStringLiteral("sentence")).toString()});
    }
    painter.restore();
    if (pastWall) {
        // The red mark spans the row's full nominal width, seatsPerRow × seatWidth, centred on the
        // room's centre line.
        const double rowHalf = plan.seating.seatsPerRow * plan.seating.seatWidthM / 2;
        painter.setPen(QPen(style::kBlocked, 4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(map.at(centreX - rowHalf, roomL), map.at(centreX + rowHalf, roomL));
    }

    // The projector body behind its lens.
    painter.setPen(QPen(report.projector.fitsInRoom ? style::kInk : style::kBlocked, 1.2));
    painter.setBrush(style::kFaint);
    // The body is drawn 0.5 m wide, starting at the lens's throw distance and reaching bodyDepthM
    // farther from the screen. A body past the back wall is outlined red when the report says it
    // does not fit.
    const QRectF body(map.at(centreX - 0.25, throwM), map.at(centreX + 0.25, throwM + plan.projector.bodyDepthM));
    painter.drawRect(body);
    painter.setBrush(Qt::NoBrush);
    hits.push_back({body.adjusted(-3, -3, 3, 3),
                    QStringLiteral("Projector lens %1 from the screen wall, %2 above the floor")
                        .arg(formatLength(throwM, model.unit()), formatLength(plan.projector.lensHeightM, model.unit()))});

    // Speakers with their aiming lines to the main listening position.
    const planner::Point3 mlp = planner::mainListeningPosition(plan);
    // The cross and the aiming lines all meet at the main listening position's x and y.
    const QPointF listener = map.at(mlp.x, mlp.y);
    for (const planner::SpeakerReport& speaker : report.speakers) {
        const QPointF at = map.at(speaker.xM, speaker.yM);
        painter.setPen(QPen(style::kAim, 0.8, Qt::DashLine));
        painter.drawLine(at, listener);
        // A speaker within 1e-6 m of the ceiling height is drawn hollow, to set height channels
        // apart from ear-level ones.
        const bool height = speaker.zM >= plan.room.heightM - 1e-6;
        painter.setPen(QPen(style::kSpeaker, 1.2));
        painter.setBrush(height ? QColor(Qt::white) : style::kSpeaker);
        painter.drawEllipse(at, 4.5, 4.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(style::kSpeaker);
        painter.drawText(QRectF(at.x() + 5, at.y() - 12, 40, 11), Qt::AlignLeft | Qt::AlignVCenter, roleText(speaker.role));
        // The 14 px hover square is a little larger than the 9 px dot, so the dot is easy to hit.
        hits.push_back({QRectF(at - QPointF(7, 7), at + QPointF(7, 7)), speakerTooltip(plan, report, speaker, model.unit())});
    }
    // The picked seat's lines are drawn after the speakers, so they cross over the aiming lines.
    drawSelectedSeatLines(painter, map, model);
    drawSubwoofers(painter, map, plan, model.unit(), hits);
    painter.setPen(QPen(style::kInk, 1));
    painter.drawLine(listener - QPointF(5, 0), listener + QPointF(5, 0));
    painter.drawLine(listener - QPointF(0, 5), listener + QPointF(0, 5));

    // First reflections on the side walls.
    for (const planner::Reflection& reflection : report.reflections) {
        // Ceiling reflections cannot be placed on a plan's side walls, so they are drawn in the
        // section view instead.
        if (reflection.surface == planner::Surface::Ceiling)
            continue;
        const QPointF at = map.at(reflection.point.x, reflection.point.y);
        drawDiamond(painter, at, 4, style::kReflection);
        // Any reflection surface other than LeftWall is labelled "right" here, since ceiling ones
        // were skipped above.
        hits.push_back({QRectF(at - QPointF(5, 5), at + QPointF(5, 5)),
                        QStringLiteral("First reflection of %1 on the %2 wall, %3 from the screen wall, %4 ms late")
                            .arg(roleText(reflection.role),
                                 reflection.surface == planner::Surface::LeftWall ? QStringLiteral("left") : QStringLiteral("right"),
                                 formatLength(reflection.point.y, model.unit()), formatNumber(reflection.delayMs, 2))});
    }
    drawScaleBar(painter, area, map, model.unit());
}

// Section view: across is y (distance from the screen wall) and along is z, flipped so the floor
// is at the bottom and the screen wall at the left. The room's length and height set the scale.
// Head circles, reflections and the scale bar use the same mapping, so all are to scale.
void paintSectionView(QPainter& painter, const QRectF& area, const CinequillPlanPanelModel& model, std::vector<DrawingHit>& hits)
{
    const Plan& plan = model.plan();
    const PlanReport& report = model.report();
    const planner::PlanSeating& seating = plan.seating;
    const double roomL = plan.room.lengthM;
    const double roomH = plan.room.heightM;
    const Mapping map = fit(area, roomL, roomH, true);
    painter.fillRect(area, style::kPaper);
    painter.setFont(style::labelFont());

    // The beam, from the lens to the screen; its lower edge is the line heads must stay under.
    const double throwM = report.projector.throwDistanceM;
    // The lens sits at the throw distance from the screen wall, at the plan's lens height.
    const QPointF lens = map.at(throwM, plan.projector.lensHeightM);
    QPainterPath beam;
    beam.moveTo(lens);
    // The beam is a triangle from the lens to the screen's bottom and top edges on the screen
    // wall.
    beam.lineTo(map.at(0, report.screen.bottomM));
    beam.lineTo(map.at(0, report.screen.topM));
    beam.closeSubpath();
    painter.fillPath(beam, style::kBeam);
    painter.setPen(QPen(style::kBeamEdge, 1.5));
    // The lower beam edge is drawn again in a stronger colour, since that is the line the heads
    // are checked against.
    painter.drawLine(lens, map.at(0, report.screen.bottomM));

    // Floor, ceiling, screen wall and back wall; the screen on its wall.
    painter.setPen(QPen(style::kWall, 2));
    // The room's outline runs from its top-left corner (0, height) to its bottom-right corner
    // (length, floor).
    painter.drawRect(QRectF(map.at(0, roomH), map.at(roomL, 0)));
    painter.setPen(QPen(style::kScreen, 4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(map.at(0, report.screen.bottomM), map.at(0, report.screen.topM));

    // Each row: its riser, the heads upright (solid) and reclined (dashed), the standing head's
    // top, and the sightlines to the screen's bottom edge, green where every seat of the row
    // sees over the head in front, red where one does not.
    const double headR = std::max(0.06, seating.headAboveEyeM);
    const QRectF roomRect = QRectF(map.at(0, roomH), map.at(roomL, 0)).normalized();
    // The back wall is marked red up to standing head height, or to the ceiling if that is lower.
    if (rowPastBackWall(plan)) {
        painter.setPen(QPen(style::kBlocked, 4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(map.at(roomL, 0), map.at(roomL, std::min(roomH, seating.standingHeadM)));
    }
    painter.save();
    painter.setClipRect(roomRect.adjusted(-1, -1, 1, 1));
    // For each reported row, the first seat in report order sets the row's depth and eye height.
    // All of the row's seats must clear for its line to be green. A row with no seats in the
    // report is skipped.
    for (const planner::RowReport& row : report.rows) {
        const planner::SeatReport* first = nullptr;
        bool uprightClear = true;
        bool reclinedClear = true;
        for (const planner::SeatReport& seat : report.seats) {
            if (seat.row != row.row)
                continue;
            first = first ? first : &seat;
            uprightClear = uprightClear && clears(seat.sightlineClearanceM.upright);
            reclinedClear = reclinedClear && clears(seat.sightlineClearanceM.reclined);
        }
        if (!first)
            continue;
        const double y = first->yM;
        const double riser = row.riserM;
        if (riser > 0) {
            painter.setPen(QPen(style::kWall, 1));
            painter.setBrush(style::kFaint);
            // The riser is one row pitch long, centred on the row's depth and cut at the back
            // wall. For example, y = 3.0 m with a 1.2 m pitch spans 2.4 to 3.6 m.
            painter.drawRect(QRectF(map.at(y - seating.rowPitchM / 2, riser), map.at(std::min(roomL, y + seating.rowPitchM / 2), 0)));
            painter.setBrush(Qt::NoBrush);
        }
        const QPointF upright = map.at(y, first->eyeZM);
        // Reclining moves the eyes back by reclineShiftM and drops them to the riser plus the
        // reclined eye height.
        const QPointF reclined = map.at(y + seating.reclineShiftM, riser + seating.eyeReclinedM);
        // Row 1 gets no sightlines, since no row sits in front of it.
        if (row.row > 1) {
            painter.setPen(QPen(uprightClear ? style::kClear : style::kBlocked, 1.3));
            painter.drawLine(upright, map.at(0, report.screen.bottomM));
            painter.setPen(QPen(reclinedClear ? style::kClear : style::kBlocked, 1.3, Qt::DashLine));
            painter.drawLine(reclined, map.at(0, report.screen.bottomM));
        }
        painter.setPen(QPen(style::kSeat, 1.5));
        painter.drawEllipse(upright, map.length(headR), map.length(headR));
        painter.setPen(QPen(style::kSeat, 1.2, Qt::DashLine));
        painter.drawEllipse(reclined, map.length(headR), map.length(headR));
        painter.setPen(QPen(style::kInk, 1, Qt::DotLine));
        const QPointF standing = map.at(y, riser + seating.standingHeadM);
        painter.drawLine(standing - QPointF(6, 0), standing + QPointF(6, 0));
        painter.setPen(style::kInk);
        // Row labels hang just below the floor line, whose pixel y is where height zero maps.
        painter.drawText(QRectF(upright.x() - 20, map.at(0, 0).y() + 1, 40, 11), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Row %1").arg(row.row));
        const QVariantList risers = model.rowRisers();
        // The tooltip is the "sentence" of the model's riser entry for this row, taken 1-based. It
        // is empty when the model has no entry for that row.
        const QString tip = row.row - 1 < risers.size() ? risers[row.row - 1].toMap().value(QStringLiteral("sentence")).toString() : QString();
        const double r = map.length(headR) + 3;
        // The hover area covers both heads, each padded by 3 px, and is cut to the room.
        hits.push_back({QRectF(upright - QPointF(r, r), upright + QPointF(r, r))
                            .united(QRectF(reclined - QPointF(r, r), reclined + QPointF(r, r)))
                            .intersected(roomRect),
                        tip});
    }
    painter.restore();

    // The projector's lens.
    painter.setPen(QPen(report.projector.fitsInRoom ? style::kInk : style::kBlocked, 1.2));
    painter.setBrush(style::kFaint);
    // The body runs from 0.1 m above the lens to 0.1 m below it, reaching back by bodyDepthM. In
    // the flipped mapping, a negative pixel offset means "up". No hover area is added for it here.
    const QRectF body(lens + QPointF(0, -map.length(0.1)), map.at(throwM + plan.projector.bodyDepthM, plan.projector.lensHeightM - 0.1));
    painter.drawRect(body);
    painter.setBrush(Qt::NoBrush);

    // Speakers, with their aim at the main listening position's ears.
    const planner::Point3 mlp = planner::mainListeningPosition(plan);
    // In the section, the listener is placed by depth (y) and ear height (z).
    const QPointF listener = map.at(mlp.y, mlp.z);
    for (const planner::SpeakerReport& speaker : report.speakers) {
        // Speakers are placed the same way, without labels; the tooltip carries their role.
        const QPointF at = map.at(speaker.yM, speaker.zM);
        painter.setPen(QPen(style::kAim, 0.8, Qt::DashLine));
        painter.drawLine(at, listener);
        painter.setPen(QPen(style::kSpeaker, 1.2));
        painter.setBrush(style::kSpeaker);
        painter.drawEllipse(at, 3.5, 3.5);
        painter.setBrush(Qt::NoBrush);
        hits.push_back({QRectF(at - QPointF(6, 6), at + QPointF(6, 6)), speakerTooltip(plan, report, speaker, model.unit())});
    }
    // Only ceiling reflections are drawn here, at ceiling height above their distance from the
    // screen wall. They get no hover area.
    for (const planner::Reflection& reflection : report.reflections) {
        if (reflection.surface == planner::Surface::Ceiling)
            drawDiamond(painter, map.at(reflection.point.y, roomH), 4, style::kReflection);
    }
    // The scale bar uses this view's scale, which usually differs from the plan view's.
    drawScaleBar(painter, area, map, model.unit());
}

}  // namespace cinequill
