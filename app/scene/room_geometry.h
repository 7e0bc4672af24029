// SPDX-License-Identifier: GPL-3.0-or-later
//
// The room's procedural shapes as Qt Quick 3D geometry: ChamferedBoxGeometry (a box with
// rounded edges), TruncatedConeGeometry (a cone with a flat top), PanelGeometry (a one-sided
// wall) and BeamGeometry (a projector's light). Sizes are in scene units (metres); the mesh is
// rebuilt when a size changes.
//
//   Model {
//       geometry: ChamferedBoxGeometry { width: 6.2; height: 0.14; length: 7.4; chamferRadius: 0.02 }
//       materials: PrincipledMaterial { baseColor: "#1a1c24" }
//   }
#pragma once

#include "scene/room_mesh.h"

#include <QQuick3DGeometry>
#include <QVector3D>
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
    // After a size was set some other way: rebuilds (unless QML is still setting them) and tells.
    void shapeEdited();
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

// A one-sided rectangle facing +z: a wall of a room seen from inside (from outside it is not
// drawn, so the orbit camera looks into the room through the near walls).
class PanelGeometry : public RoomShapeGeometry {
    Q_OBJECT
    QML_NAMED_ELEMENT(PanelGeometry)
    Q_PROPERTY(float width READ width WRITE setWidth NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float height READ height WRITE setHeight NOTIFY shapeChanged FINAL)

public:
    explicit PanelGeometry(QQuick3DObject* parent = nullptr);

    float width() const { return m_width; }
    float height() const { return m_height; }
    void setWidth(float value);
    void setHeight(float value);

protected:
    RoomMesh makeMesh() const override;

private:
    float m_width = 1.0f;
    float m_height = 1.0f;
};

// A projector's light from its lens (the origin) to the image: imageCentre is where the image's
// centre lies from the lens, in the node's axes; the image spans x and y.
class BeamGeometry : public RoomShapeGeometry {
    Q_OBJECT
    QML_NAMED_ELEMENT(BeamGeometry)
    Q_PROPERTY(QVector3D imageCentre READ imageCentre WRITE setImageCentre NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float imageWidth READ imageWidth WRITE setImageWidth NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float imageHeight READ imageHeight WRITE setImageHeight NOTIFY shapeChanged FINAL)
    Q_PROPERTY(float lensSize READ lensSize WRITE setLensSize NOTIFY shapeChanged FINAL)

public:
    explicit BeamGeometry(QQuick3DObject* parent = nullptr);

    QVector3D imageCentre() const { return m_imageCentre; }
    float imageWidth() const { return m_imageWidth; }
    float imageHeight() const { return m_imageHeight; }
    float lensSize() const { return m_lensSize; }
    void setImageCentre(const QVector3D& value);
    void setImageWidth(float value);
    void setImageHeight(float value);
    void setLensSize(float value);

protected:
    RoomMesh makeMesh() const override;

private:
    QVector3D m_imageCentre{0, 0, -1};
    float m_imageWidth = 1.0f;
    float m_imageHeight = 1.0f;
    float m_lensSize = 0.1f;
};

}  // namespace cinequill
