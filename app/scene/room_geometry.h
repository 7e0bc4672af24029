// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room's two procedural shapes as Qt Quick 3D geometry: ChamferedBoxGeometry (a box with
// rounded edges) and TruncatedConeGeometry (a cone with a flat top). Sizes are in scene units
// (metres); the mesh is rebuilt when a size changes.
//
//   Model {
//       geometry: ChamferedBoxGeometry { width: 6.2; height: 0.14; length: 7.4; chamferRadius: 0.02 }
//       materials: PrincipledMaterial { baseColor: "#1a1c24" }
//   }
#pragma once

#include "scene/room_mesh.h"

#include <QQuick3DGeometry>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

// Puts a mesh into a geometry, replacing what it held: triangles in the room's vertex layout
// (position, normal, uv, tangent, binormal) with 32-bit indices.
void uploadRoomMesh(QQuick3DGeometry& geometry, const RoomMesh& mesh);

// A room shape whose mesh follows its sizes: built once QML has set every property (not once per
// property), then on each change.
class RoomShapeGeometry : public QQuick3DGeometry {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit RoomShapeGeometry(QQuick3DObject* parent = nullptr);

signals:
    void shapeChanged();

protected:
    void classBegin() override;
    void componentComplete() override;
    // Sets one size and rebuilds the mesh, unless QML is still setting the sizes.
    void setShapeValue(float& field, float value);
    virtual RoomMesh makeMesh() const = 0;

private:
    void rebuild();

    bool m_settingUp = false;
};

class ChamferedBoxGeometry : public RoomShapeGeometry {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChamferedBoxGeometry)
    Q_PROPERTY(float width READ width WRITE setWidth NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float height READ height WRITE setHeight NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float length READ length WRITE setLength NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float chamferRadius READ chamferRadius WRITE setChamferRadius NOTIFY shapeChanged FINAL)

public:
    explicit ChamferedBoxGeometry(QQuick3DObject* parent = nullptr);

    float width() const { return m_width; }
    float height() const { return m_height; }
    float length() const { return m_length; }
    float chamferRadius() const { return m_chamferRadius; }
    void setWidth(float value);
    void setHeight(float value);
    void setLength(float value);
    void setChamferRadius(float value);

protected:
    RoomMesh makeMesh() const override;

private:
    float m_width = 1.0f;
    float m_height = 1.0f;
    float m_length = 1.0f;
    float m_chamferRadius = 0.0f;
};

class TruncatedConeGeometry : public RoomShapeGeometry {
    Q_OBJECT
    QML_NAMED_ELEMENT(TruncatedConeGeometry)
    Q_PROPERTY(float topRadius READ topRadius WRITE setTopRadius NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float bottomRadius READ bottomRadius WRITE setBottomRadius NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float height READ height WRITE setHeight NOTIFY shapeChanged FINAL)

public:
    explicit TruncatedConeGeometry(QQuick3DObject* parent = nullptr);

    float topRadius() const { return m_topRadius; }
    float bottomRadius() const { return m_bottomRadius; }
    float height() const { return m_height; }
    void setTopRadius(float value);
    void setBottomRadius(float value);
    void setHeight(float value);

protected:
    RoomMesh makeMesh() const override;

private:
    float m_topRadius = 0.0f;
    float m_bottomRadius = 0.5f;
    float m_height = 1.0f;
};

}  // namespace cinequill
