// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/room_geometry.h"

#include "scene/room_mesh.h"

#include <QByteArray>
#include <QVector3D>

namespace cinequill {

// Turns RoomMesh data into Qt Quick 3D geometry for four QML shape types. A subclass setter goes
// through setShapeValue or shapeEdited, which rebuild through the subclass's makeMesh and
// uploadRoomMesh and then emit shapeChanged. classBegin and componentComplete bracket QML's first
// property assignments, so the mesh is built once at completion rather than once per property.
// uploadRoomMesh clears the geometry and describes one interleaved vertex: position at float 0,
// normal at 3, uv at 6, tangent at 8 and binormal at 11. The 32-bit indices go in a separate
// buffer.
void uploadRoomMesh(QQuick3DGeometry& geometry, const RoomMesh& mesh)
{
    geometry.clear();
    constexpr int kFloat = static_cast<int>(sizeof(float));
    // The stride comes from RoomMesh::kFloatsPerVertex, so the attribute offsets below must stay
    // inside it and in step with how the mesh lays out each vertex.
    geometry.setStride(RoomMesh::kFloatsPerVertex * kFloat);
    geometry.setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
    geometry.addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
    geometry.addAttribute(QQuick3DGeometry::Attribute::NormalSemantic, 3 * kFloat,
                          QQuick3DGeometry::Attribute::F32Type);
    geometry.addAttribute(QQuick3DGeometry::Attribute::TexCoord0Semantic, 6 * kFloat,
                          QQuick3DGeometry::Attribute::F32Type);
    geometry.addAttribute(QQuick3DGeometry::Attribute::TangentSemantic, 8 * kFloat,
                          QQuick3DGeometry::Attribute::F32Type);
    geometry.addAttribute(QQuick3DGeometry::Attribute::BinormalSemantic, 11 * kFloat,
                          QQuick3DGeometry::Attribute::F32Type);
    geometry.addAttribute(QQuick3DGeometry::Attribute::IndexSemantic, 0, QQuick3DGeometry::Attribute::U32Type);
    // Byte sizes are the element counts times the element size. The data is passed as the mesh's
    // raw memory in host byte order.
    geometry.setVertexData(QByteArray(reinterpret_cast<const char*>(mesh.vertices.data()),
                                      static_cast<qsizetype>(mesh.vertices.size() * sizeof(float))));
    geometry.setIndexData(QByteArray(reinterpret_cast<const char*>(mesh.indices.data()),
                                     static_cast<qsizetype>(mesh.indices.size() * sizeof(std::uint32_t))));
    geometry.setBounds(QVector3D(mesh.boundsMin[0], mesh.boundsMin[1], mesh.boundsMin[2]),
                       QVector3D(mesh.boundsMax[0], mesh.boundsMax[1], mesh.boundsMax[2]));
    // Marks the geometry dirty so the new buffers reach the renderer.
    geometry.update();
}

RoomShapeGeometry::RoomShapeGeometry(QQuick3DObject* parent)
    : QQuick3DGeometry(parent)
{
}

void RoomShapeGeometry::setShapeValue(float& field, float value)
{
    // An equal value returns early, so setting the same size again neither rebuilds nor emits
    // shapeChanged.
    if (field == value)
        return;
    field = value;
    shapeEdited();
}

void RoomShapeGeometry::shapeEdited()
{
    // While QML is still setting properties, shapeChanged is emitted but the mesh is left for
    // componentComplete.
    if (!m_settingUp)
        rebuild();
    emit shapeChanged();
}

void RoomShapeGeometry::classBegin()
{
    QQuick3DGeometry::classBegin();
    // Only the QML engine calls classBegin. A geometry made from C++ keeps m_settingUp false, so
    // each of its setters rebuilds at once.
    m_settingUp = true;
}

void RoomShapeGeometry::componentComplete()
{
    QQuick3DGeometry::componentComplete();
    m_settingUp = false;
    // The first build, with every property QML set now in place.
    rebuild();
}

void RoomShapeGeometry::rebuild()
{
    uploadRoomMesh(*this, makeMesh());
}

ChamferedBoxGeometry::ChamferedBoxGeometry(QQuick3DObject* parent)
    : RoomShapeGeometry(parent)
{
}

void ChamferedBoxGeometry::setWidth(float value) { setShapeValue(m_width, value); }
void ChamferedBoxGeometry::setHeight(float value) { setShapeValue(m_height, value); }
void ChamferedBoxGeometry::setLength(float value) { setShapeValue(m_length, value); }
void ChamferedBoxGeometry::setChamferRadius(float value) { setShapeValue(m_chamferRadius, value); }

RoomMesh ChamferedBoxGeometry::makeMesh() const
{
    return makeChamferedBox(m_width, m_height, m_length, m_chamferRadius);
}

TruncatedConeGeometry::TruncatedConeGeometry(QQuick3DObject* parent)
    : RoomShapeGeometry(parent)
{
}

void TruncatedConeGeometry::setTopRadius(float value) { setShapeValue(m_topRadius, value); }
void TruncatedConeGeometry::setBottomRadius(float value) { setShapeValue(m_bottomRadius, value); }
void TruncatedConeGeometry::setHeight(float value) { setShapeValue(m_height, value); }

RoomMesh TruncatedConeGeometry::makeMesh() const
{
    return makeTruncatedCone(m_topRadius, m_bottomRadius, m_height);
}

PanelGeometry::PanelGeometry(QQuick3DObject* parent)
    : RoomShapeGeometry(parent)
{
}

void PanelGeometry::setWidth(float value) { setShapeValue(m_width, value); }
void PanelGeometry::setHeight(float value) { setShapeValue(m_height, value); }

RoomMesh PanelGeometry::makeMesh() const
{
    return makePanel(m_width, m_height);
}

BeamGeometry::BeamGeometry(QQuick3DObject* parent)
    : RoomShapeGeometry(parent)
{
}

void BeamGeometry::setImageCentre(const QVector3D& value)
{
    // Same early return as setShapeValue, for the one property that is not a float.
    if (value == m_imageCentre)
        return;
    m_imageCentre = value;
    shapeEdited();
}

void BeamGeometry::setImageWidth(float value) { setShapeValue(m_imageWidth, value); }
void BeamGeometry::setImageHeight(float value) { setShapeValue(m_imageHeight, value); }
void BeamGeometry::setLensSize(float value) { setShapeValue(m_lensSize, value); }

RoomMesh BeamGeometry::makeMesh() const
{
    // The centre is passed to makeBeam as a braced x, y, z triple in the node's axes.
    return makeBeam({m_imageCentre.x(), m_imageCentre.y(), m_imageCentre.z()}, m_imageWidth, m_imageHeight, m_lensSize);
}

}  // namespace cinequill
