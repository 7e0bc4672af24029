// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/fab_model_file.h"

#include "scene/fab_model_reader.h"
#include "scene/room_geometry.h"

#include <QFile>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QQuick3DGeometry>
#include <QtConcurrent/QtConcurrentRun>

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

Q_LOGGING_CATEGORY(lcFabModel, "cinequill.scene.model")

FabModelFile::FabModelFile(QObject* parent)
    : QObject(parent)
{
}

FabModelFile::~FabModelFile()
{
    // The read in progress stops at its next check; its result goes nowhere.
    if (m_cancel)
        *m_cancel = true;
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
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    const quint64 read = ++m_reads;
    // The old parts go only after the new state is announced, so nothing that shows them is
    // left pointing at a part that is gone.
    const QList<QObject*> old = std::exchange(m_parts, {});
    m_errorString.clear();
    if (m_source.isEmpty()) {
        m_status = Null;
    } else if (!m_source.isLocalFile()) {
        m_status = Error;
        m_errorString = QStringLiteral("not a local file: ") + m_source.toString();
    } else {
        m_status = Loading;
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        m_cancel = cancel;
        const std::string path = QFile::encodeName(m_source.toLocalFile()).toStdString();
        auto* watcher = new QFutureWatcher<FabModelRead>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read] {
            watcher->deleteLater();
            if (read == m_reads)
                take(watcher->result());
        });
        watcher->setFuture(QtConcurrent::run([path, cancel] { return readFabModel(path, {}, cancel.get()); }));
    }
    emit loaded();
    qDeleteAll(old);
}

void FabModelFile::take(const FabModelRead& read)
{
    m_cancel.reset();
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
        qCWarning(lcFabModel).noquote() << "Model" << m_source.toLocalFile() << "skipped:" << m_errorString;
        break;
    }
    emit loaded();
}

}  // namespace cinequill
