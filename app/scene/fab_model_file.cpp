// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/fab_model_file.h"

#include "scene/fab_model_reader.h"
#include "scene/room_geometry.h"

#include <QFile>
#include <QQuick3DGeometry>

#include <utility>

namespace cinequill {

FabModelFilePart::FabModelFilePart(const FabModelPart& part, QObject* parent)
    : QObject(parent),
      m_materialName(QString::fromStdString(part.materialName)),
      m_geometry(new QQuick3DGeometry),
      // The factors go to the material as the runtime importer hands them over, so a model
      // looks the same whichever of the two reads it.
      m_baseColor(QColor::fromRgbF(part.baseColor[0], part.baseColor[1], part.baseColor[2], part.baseColor[3])),
      m_metalness(part.metalness),
      m_roughness(part.roughness),
      m_emissive(part.emissive[0], part.emissive[1], part.emissive[2]),
      m_blend(part.blend),
      m_doubleSided(part.doubleSided)
{
    m_geometry->QObject::setParent(this);
    uploadRoomMesh(*m_geometry, part.mesh);
}

FabModelFile::FabModelFile(QObject* parent)
    : QObject(parent)
{
}

void FabModelFile::setSource(const QUrl& source)
{
    if (m_source == source)
        return;
    m_source = source;
    if (!m_settingUp)
        load();
}

void FabModelFile::componentComplete()
{
    m_settingUp = false;
    load();
}

void FabModelFile::load()
{
    // The old parts go only after the new ones are announced, so nothing that shows them is
    // left pointing at a part that is gone.
    const QList<QObject*> old = std::exchange(m_parts, {});
    m_errorString.clear();
    if (m_source.isEmpty()) {
        m_status = Null;
    } else if (!m_source.isLocalFile()) {
        m_status = Error;
        m_errorString = QStringLiteral("not a local file: ") + m_source.toString();
    } else {
        const FabModelRead read = readFabModel(QFile::encodeName(m_source.toLocalFile()).toStdString());
        switch (read.status) {
        case FabModelRead::Status::ok:
            m_status = Ready;
            for (const FabModelPart& part : read.parts)
                m_parts.append(new FabModelFilePart(part, this));
            break;
        case FabModelRead::Status::unsupported:
            m_status = Unsupported;
            m_errorString = QString::fromStdString(read.message);
            break;
        case FabModelRead::Status::unreadable:
            m_status = Error;
            m_errorString = QString::fromStdString(read.message);
            break;
        }
    }
    emit loaded();
    qDeleteAll(old);
}

}  // namespace cinequill
