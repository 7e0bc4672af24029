// SPDX-License-Identifier: GPL-3.0-or-later
//
// MyRoomScene: the user's room plan (the Plan panel's model) as the nodes of the live room,
// for QML to present, and the seat the user sits in. Each group of nodes (the room's shell and
// risers, the seats, the speakers, the height-speaker cones, the subwoofers, the heads in front
// of a seat) is a list model whose rows carry a node's place, turn and size (see plan_scene.h);
// an edit of the plan changes only the rows whose numbers it changes, so the room follows a drag
// of a value without rebuilding anything else. Sitting moves the view to a seat's eye, upright
// or reclined, until the user leaves the seat.
//
//   MyRoomScene {
//       id: myRoom
//       planModel: planPanel.planModel
//       active: true                       // builds only while the room is shown
//       reclined: store.reclinersExtended
//   }
//   Repeater3D { model: myRoom.seats; delegate: Node { required property vector3d position ... } }
//   myRoom.sit(2, 3)                       // row 2, seat 3: seated, seatEye, seatRotation, seatText
//   myRoom.moveSeat(0, 1)                  // the seat to its right: row 2, seat 4
#pragma once

#include "planner_panel/plan_panel_model.h"
#include "scene/plan_scene.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuaternion>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace cinequill {

// One group of nodes as rows: nodeId, kind ("wall", "riser", ...), nodePosition, nodeRotation,
// nodeSize, nodeTarget, failed, row, seat, label.
class PlanNodeListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { NodeIdRole = Qt::UserRole + 1, PositionRole, RotationRole, SizeRole, TargetRole, FailedRole, RowRole,
                SeatRole, LabelRole, KindRole };

    explicit PlanNodeListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<PlanSceneNode>& nodes() const { return m_nodes; }

    // Takes the new nodes: rows past the old end are inserted, rows past the new end removed,
    // and of the rest only those that differ are reported changed, with only the roles that
    // differ.
    void setNodes(std::vector<PlanSceneNode> nodes);

signals:
    void countChanged();

private:
    std::vector<PlanSceneNode> m_nodes;
};

class MyRoomScene : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(cinequill::CinequillPlanPanelModel* planModel READ planModel WRITE setPlanModel NOTIFY planModelChanged FINAL)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* structure READ structure CONSTANT FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* seats READ seats CONSTANT FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* speakers READ speakers CONSTANT FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* cones READ cones CONSTANT FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* subwoofers READ subwoofers CONSTANT FINAL)
    Q_PROPERTY(cinequill::PlanNodeListModel* heads READ heads CONSTANT FINAL)
    Q_PROPERTY(QVector3D roomSize READ roomSize NOTIFY roomChanged FINAL)
    Q_PROPERTY(QVector3D screenCentre READ screenCentre NOTIFY roomChanged FINAL)
    Q_PROPERTY(QVector3D glowPosition READ glowPosition NOTIFY roomChanged FINAL)
    Q_PROPERTY(QVector3D projectorPosition READ projectorPosition NOTIFY roomChanged FINAL)
    Q_PROPERTY(bool projectorFailed READ projectorFailed NOTIFY roomChanged FINAL)
    // Where the image's centre is from the lens, and the image's width and height.
    Q_PROPERTY(QVector3D beamImageCentre READ beamImageCentre NOTIFY roomChanged FINAL)
    Q_PROPERTY(QVector2D beamImageSize READ beamImageSize NOTIFY roomChanged FINAL)
    // The orbit camera's start for this room: changes only when the room's size does.
    Q_PROPERTY(QVector3D orbitTarget READ orbitTarget NOTIFY orbitChanged FINAL)
    Q_PROPERTY(QVector3D orbitEuler READ orbitEuler NOTIFY orbitChanged FINAL)
    Q_PROPERTY(float orbitDistance READ orbitDistance NOTIFY orbitChanged FINAL)
    // Sitting.
    Q_PROPERTY(bool reclined READ reclined WRITE setReclined NOTIFY reclinedChanged FINAL)
    Q_PROPERTY(bool seated READ seated NOTIFY seatChanged FINAL)
    Q_PROPERTY(int seatRow READ seatRow NOTIFY seatChanged FINAL)
    Q_PROPERTY(int seatNumber READ seatNumber NOTIFY seatChanged FINAL)
    Q_PROPERTY(QVector3D seatEye READ seatEye NOTIFY seatChanged FINAL)
    Q_PROPERTY(QQuaternion seatRotation READ seatRotation NOTIFY seatChanged FINAL)
    Q_PROPERTY(float seatFieldOfView READ seatFieldOfView CONSTANT FINAL)
    Q_PROPERTY(QStringList failingSpeakers READ failingSpeakers NOTIFY seatChanged FINAL)
    // "Row 2, seat 3 · viewing angle 38.12° · reclined"; empty while not seated.
    Q_PROPERTY(QString seatText READ seatText NOTIFY seatChanged FINAL)

public:
    explicit MyRoomScene(QObject* parent = nullptr);

    CinequillPlanPanelModel* planModel() const { return m_planModel; }
    void setPlanModel(CinequillPlanPanelModel* model);
    bool active() const { return m_active; }
    void setActive(bool active);

    PlanNodeListModel* structure() { return &m_structure; }
    PlanNodeListModel* seats() { return &m_seats; }
    PlanNodeListModel* speakers() { return &m_speakers; }
    PlanNodeListModel* cones() { return &m_cones; }
    PlanNodeListModel* subwoofers() { return &m_subwoofers; }
    PlanNodeListModel* heads() { return &m_heads; }
    const PlanScene& scene() const { return m_scene; }

    QVector3D roomSize() const;
    QVector3D screenCentre() const;
    QVector3D glowPosition() const;
    QVector3D projectorPosition() const;
    bool projectorFailed() const { return m_scene.projector.failed; }
    QVector3D beamImageCentre() const;
    QVector2D beamImageSize() const;
    QVector3D orbitTarget() const;
    // Pitch and yaw in degrees, as a node's Euler angles.
    QVector3D orbitEuler() const;
    float orbitDistance() const { return m_scene.orbit.distance; }

    bool reclined() const { return m_reclined; }
    void setReclined(bool reclined);
    bool seated() const { return m_view.row > 0; }
    int seatRow() const { return m_view.row; }
    int seatNumber() const { return m_view.seat; }
    QVector3D seatEye() const;
    QQuaternion seatRotation() const;
    float seatFieldOfView() const { return kSeatViewHorizontalFovDeg; }
    QStringList failingSpeakers() const;
    QString seatText() const;

    // Sits in the plan's seat (rows and seats from 1); false, and nothing changes, when the plan
    // has no such seat.
    Q_INVOKABLE bool sit(int row, int seat);
    // Sits in the main listening row's middle seat (the left of the two middle ones when the
    // row has an even count).
    Q_INVOKABLE bool sitInMainSeat();
    // From the seat sat in, so many rows back (negative: toward the screen) and seats to the
    // right; false, and nothing changes, when not seated or when that leaves the plan's seats.
    Q_INVOKABLE bool moveSeat(int rows, int seats);
    Q_INVOKABLE void leaveSeat();

signals:
    void planModelChanged();
    void activeChanged();
    void roomChanged();
    void orbitChanged();
    void reclinedChanged();
    void seatChanged();

private:
    void rebuild();
    void updateView(int row, int seat);

    QPointer<CinequillPlanPanelModel> m_planModel;
    bool m_active = false;
    bool m_built = false;
    PlanScene m_scene;
    PlanNodeListModel m_structure;
    PlanNodeListModel m_seats;
    PlanNodeListModel m_speakers;
    PlanNodeListModel m_cones;
    PlanNodeListModel m_subwoofers;
    PlanNodeListModel m_heads;
    bool m_reclined = false;
    SeatView m_view;
};

}  // namespace cinequill
