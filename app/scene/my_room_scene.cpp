// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/my_room_scene.h"

#include "planner/report.h"

#include <QtMath>

namespace cinequill {

namespace {

// Copies x, y and z across unchanged; no axis is swapped here.
QVector3D toQt(SceneVector v)
{
    return {v.x, v.y, v.z};
}

QQuaternion toQt(SceneRotation r)
{
    return {r.scalar, r.x, r.y, r.z};
}

// Gives the text that QML delegates read as a row's kind. A value outside the listed enumerators
// falls through to an empty string.
QString kindName(PlanNodeKind kind)
{
    switch (kind) {
    case PlanNodeKind::Floor: return QStringLiteral("floor");
    case PlanNodeKind::Wall: return QStringLiteral("wall");
    case PlanNodeKind::Ceiling: return QStringLiteral("ceiling");
    case PlanNodeKind::ScreenFrame: return QStringLiteral("screenFrame");
    case PlanNodeKind::ScreenSurface: return QStringLiteral("screenSurface");
    case PlanNodeKind::Riser: return QStringLiteral("riser");
    case PlanNodeKind::Seat: return QStringLiteral("seat");
    case PlanNodeKind::Speaker: return QStringLiteral("speaker");
    case PlanNodeKind::HeightCone: return QStringLiteral("heightCone");
    case PlanNodeKind::Projector: return QStringLiteral("projector");
    case PlanNodeKind::Beam: return QStringLiteral("beam");
    case PlanNodeKind::Subwoofer: return QStringLiteral("subwoofer");
    case PlanNodeKind::Head: return QStringLiteral("head");
    }
    return {};
}

// Lists the roles whose values differ between the old and new node at one row, so that setNodes
// reports only those roles. An empty list means the row is left alone and emits nothing.
QList<int> differingRoles(const PlanSceneNode& a, const PlanSceneNode& b)
{
    QList<int> roles;
    if (a.id != b.id)
        roles << PlanNodeListModel::NodeIdRole;
    if (!(a.position == b.position))
        roles << PlanNodeListModel::PositionRole;
    if (!(a.rotation == b.rotation))
        roles << PlanNodeListModel::RotationRole;
    if (!(a.size == b.size))
        roles << PlanNodeListModel::SizeRole;
    if (!(a.target == b.target))
        roles << PlanNodeListModel::TargetRole;
    if (a.failed != b.failed)
        roles << PlanNodeListModel::FailedRole;
    if (a.row != b.row)
        roles << PlanNodeListModel::RowRole;
    if (a.seat != b.seat)
        roles << PlanNodeListModel::SeatRole;
    if (a.label != b.label)
        roles << PlanNodeListModel::LabelRole;
    if (a.kind != b.kind)
        roles << PlanNodeListModel::KindRole;
    return roles;
}

}  // namespace

PlanNodeListModel::PlanNodeListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int PlanNodeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

// Vectors and the rotation go out as Qt types, and ids and labels as QString, so QML reads them
// directly. An unknown role gives an invalid QVariant.
QVariant PlanNodeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const PlanSceneNode& node = m_nodes[static_cast<size_t>(index.row())];
    switch (role) {
    case NodeIdRole: return QString::fromStdString(node.id);
    case PositionRole: return toQt(node.position);
    case RotationRole: return toQt(node.rotation);
    case SizeRole: return toQt(node.size);
    case TargetRole: return toQt(node.target);
    case FailedRole: return node.failed;
    case RowRole: return node.row;
    case SeatRole: return node.seat;
    case LabelRole: return QString::fromStdString(node.label);
    case KindRole: return kindName(node.kind);
    default: return {};
    }
}

QHash<int, QByteArray> PlanNodeListModel::roleNames() const
{
    // Named apart from a node's own position, rotation and scale, which a delegate sets from
    // them.
    return {{NodeIdRole, "nodeId"},         {PositionRole, "nodePosition"}, {RotationRole, "nodeRotation"},
            {SizeRole, "nodeSize"},         {TargetRole, "nodeTarget"},     {FailedRole, "failed"},
            {RowRole, "row"},               {SeatRole, "seat"},             {LabelRole, "label"},
            {KindRole, "kind"}};
}

// Diffs in place instead of resetting the model, so delegates for unchanged rows survive. For
// example, 5 old and 3 new nodes compare rows 0-2 and then remove rows 3-4, while 3 old and 5 new
// nodes compare rows 0-2 and then insert rows 3-4.
void PlanNodeListModel::setNodes(std::vector<PlanSceneNode> nodes)
{
    const size_t before = m_nodes.size();
    const size_t after = nodes.size();
    const size_t common = std::min(before, after);
    for (size_t i = 0; i < common; ++i) {
        const QList<int> roles = differingRoles(m_nodes[i], nodes[i]);
        if (roles.isEmpty())
            continue;
        // Moved in only after differingRoles has read both nodes; matching rows keep their old
        // node.
        m_nodes[i] = std::move(nodes[i]);
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at, roles);
    }
    if (after < before) {
        beginRemoveRows({}, static_cast<int>(after), static_cast<int>(before) - 1);
        m_nodes.resize(after);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(after) - 1);
        // Only the tail past the old count is moved in, because the loop above took the first
        // `before` entries.
        m_nodes.insert(m_nodes.end(), std::make_move_iterator(nodes.begin() + static_cast<std::ptrdiff_t>(before)),
                       std::make_move_iterator(nodes.end()));
        endInsertRows();
    }
    // Emitted after the row signals, so a handler that reads count sees the same value as
    // rowCount.
    if (after != before)
        emit countChanged();
}

MyRoomScene::MyRoomScene(QObject* parent)
    : QObject(parent)
{
}

// Drops every connection from the old model to this object before connecting the new one. The
// QPointer member turns null if the model is destroyed, and rebuild and sit then treat it as
// absent.
void MyRoomScene::setPlanModel(CinequillPlanPanelModel* model)
{
    if (model == m_planModel)
        return;
    if (m_planModel)
        disconnect(m_planModel, nullptr, this, nullptr);
    m_planModel = model;
    if (m_planModel)
        connect(m_planModel, &CinequillPlanPanelModel::planChanged, this, &MyRoomScene::rebuild);
    emit planModelChanged();
    // Brings the lists in line with the new model right away; this does nothing while inactive.
    rebuild();
}

void MyRoomScene::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    // Turning on builds from the current plan. Turning off keeps the last lists, because rebuild
    // returns early.
    rebuild();
}

void MyRoomScene::rebuild()
{
    // Nothing is built for a room nobody looks at.
    if (!m_active || !m_planModel)
        return;
    const PlanScene next = buildPlanScene(m_planModel->plan(), m_planModel->report());
    // m_built makes the first build emit both signals even when the new values equal those of the
    // default-constructed m_scene.
    const bool first = !m_built;
    m_built = true;
    // orbitChanged fires only on a resize, while roomChanged also covers screen, glow, projector
    // and beam moves.
    const bool resized = first || !(next.roomSize == m_scene.roomSize);
    const bool moved = first || !(next.screenCentre == m_scene.screenCentre) || !(next.glowPosition == m_scene.glowPosition)
                       || !(next.projector == m_scene.projector) || !(next.beam == m_scene.beam) || resized;
    // Replaced before the signals so that handlers read the new values. The list models diff
    // themselves, so each one is fed on every rebuild.
    m_scene = next;
    m_structure.setNodes(m_scene.structure);
    m_seats.setNodes(m_scene.seats);
    m_speakers.setNodes(m_scene.speakers);
    m_cones.setNodes(m_scene.cones);
    m_subwoofers.setNodes(m_scene.subwoofers);
    if (moved)
        emit roomChanged();
    if (resized)
        emit orbitChanged();
    // A seat stays occupied across edits. Its view is recomputed from the new plan, and updateView
    // leaves the seat if the edit removed it.
    if (seated())
        updateView(m_view.row, m_view.seat);
}

QVector3D MyRoomScene::roomSize() const { return toQt(m_scene.roomSize); }
QVector3D MyRoomScene::screenCentre() const { return toQt(m_scene.screenCentre); }
QVector3D MyRoomScene::glowPosition() const { return toQt(m_scene.glowPosition); }
QVector3D MyRoomScene::projectorPosition() const { return toQt(m_scene.projector.position); }

// The image centre as an offset from the lens (target minus position), not an absolute point.
QVector3D MyRoomScene::beamImageCentre() const
{
    return toQt(m_scene.beam.target) - toQt(m_scene.beam.position);
}

QVector2D MyRoomScene::beamImageSize() const
{
    return {m_scene.beam.size.x, m_scene.beam.size.y};
}

QVector3D MyRoomScene::orbitTarget() const { return toQt(m_scene.orbit.target); }

// Roll is always 0. Pitch goes in x and yaw in y, as a Node's eulerRotation expects.
QVector3D MyRoomScene::orbitEuler() const
{
    return {m_scene.orbit.pitchDeg, m_scene.orbit.yawDeg, 0};
}

// Only a seated view is recomputed. Otherwise the flag simply applies at the next sit.
void MyRoomScene::setReclined(bool reclined)
{
    if (reclined == m_reclined)
        return;
    m_reclined = reclined;
    emit reclinedChanged();
    if (seated())
        updateView(m_view.row, m_view.seat);
}

QVector3D MyRoomScene::seatEye() const { return toQt(m_view.eye); }
QQuaternion MyRoomScene::seatRotation() const { return toQt(m_view.rotation); }

QStringList MyRoomScene::failingSpeakers() const
{
    QStringList roles;
    for (const std::string& role : m_view.failingSpeakers)
        roles << QString::fromStdString(role);
    return roles;
}

QString MyRoomScene::seatText() const
{
    if (!seated())
        return {};
    // Numbers with a point in every locale, as everywhere in the window.
    return QStringLiteral("Row %1, seat %2 · viewing angle %3° · %4")
        .arg(m_view.row)
        .arg(m_view.seat)
        .arg(QString::number(m_view.viewingAngleDeg, 'f', 2))
        .arg(m_view.reclined ? QStringLiteral("reclined") : QStringLiteral("upright"));
}

// Both numbers count from 1 and are checked against the current plan. With 3 rows of 4, sit(3, 5)
// returns false and the view stays as it was.
bool MyRoomScene::sit(int row, int seat)
{
    if (!m_planModel)
        return false;
    const planner::Plan& plan = m_planModel->plan();
    if (row < 1 || row > plan.seating.rows || seat < 1 || seat > plan.seating.seatsPerRow)
        return false;
    updateView(row, seat);
    return true;
}

// Integer division picks the middle seat: 5 seats give 3, and 4 seats give 2.
bool MyRoomScene::sitInMainSeat()
{
    if (!m_planModel)
        return false;
    const planner::PlanSeating& seating = m_planModel->plan().seating;
    return sit(seating.primaryRow, (seating.seatsPerRow + 1) / 2);
}

// A (0, 0) move returns false instead of sitting again. A target off the plan's edge is rejected
// by sit, and the current seat is kept.
bool MyRoomScene::moveSeat(int rows, int seats)
{
    return seated() && (rows != 0 || seats != 0) && sit(m_view.row + rows, m_view.seat + seats);
}

void MyRoomScene::leaveSeat()
{
    if (!seated())
        return;
    m_view = {};
    // The heads list holds only the heads in front of the seat sat in, so it is emptied with the
    // view.
    m_heads.setNodes({});
    emit seatChanged();
}

// Callers make sure a plan model is set: sit checks for one, and rebuild returns without one. A
// seat the plan no longer has comes back from seatView with row 0.
void MyRoomScene::updateView(int row, int seat)
{
    SeatView next = seatView(m_planModel->plan(), m_planModel->report(), row, seat, m_reclined);
    // A seat an edit took away (fewer rows or seats): back to the orbit.
    if (next.row == 0) {
        leaveSeat();
        return;
    }
    // Heads are set on every call because that list diffs itself, but seatChanged fires only when
    // the whole view differs from the one already held.
    const bool changed = !(next == m_view);
    m_view = std::move(next);
    m_heads.setNodes(m_view.heads);
    if (changed)
        emit seatChanged();
}

}  // namespace cinequill
