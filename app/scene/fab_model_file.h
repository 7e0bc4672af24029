// SPDX-License-Identifier: GPL-3.0-or-later
//
// FabModelFile: a furniture model file read for QML, as one part per material, each with its
// geometry (every node's transform already applied) and its material's factors. FabModel.qml
// turns the parts into models under one node. The file is read on a worker thread (status
// Loading meanwhile), so a large or hostile file never holds up the window; the parts arrive
// on the object's own thread. A file that needs a full importer (textures, skins, …) reports
// Unsupported; a missing, broken or unsafe one (see readFabModel) reports Error, and the
// reason goes to the log.
//
//   FabModelFile { id: file; source: "file:///…/fab_cq_atmos_tower.glb" }
//   Repeater3D { model: file.parts; Model { geometry: modelData.geometry } }
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuick3DGeometry>
#include <QString>
#include <QUrl>
#include <QVector3D>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

namespace cinequill {

struct FabModelPart;
struct FabModelRead;

class FabModelFilePart : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString materialName MEMBER m_materialName CONSTANT FINAL)
    Q_PROPERTY(QQuick3DGeometry* geometry READ geometry CONSTANT FINAL)
    Q_PROPERTY(QColor baseColor MEMBER m_baseColor CONSTANT FINAL)
    Q_PROPERTY(float metalness MEMBER m_metalness CONSTANT FINAL)
    Q_PROPERTY(float roughness MEMBER m_roughness CONSTANT FINAL)
    Q_PROPERTY(QVector3D emissive MEMBER m_emissive CONSTANT FINAL)
    Q_PROPERTY(bool blend MEMBER m_blend CONSTANT FINAL)
    Q_PROPERTY(bool doubleSided MEMBER m_doubleSided CONSTANT FINAL)

public:
    FabModelFilePart(const FabModelPart& part, QObject* parent);
    QQuick3DGeometry* geometry() const { return m_geometry; }

private:
    QString m_materialName;
    QQuick3DGeometry* m_geometry = nullptr;  // a child of this object
    QColor m_baseColor;
    float m_metalness = 1.0f;
    float m_roughness = 1.0f;
    QVector3D m_emissive;
    bool m_blend = false;
    bool m_doubleSided = false;
};

class FabModelFile : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY loaded FINAL)
    Q_PROPERTY(Status status READ status NOTIFY loaded FINAL)
    Q_PROPERTY(QString errorString READ errorString NOTIFY loaded FINAL)
    Q_PROPERTY(QList<QObject*> parts READ parts NOTIFY loaded FINAL)

public:
    enum Status { Null, Ready, Unsupported, Error, Loading };
    Q_ENUM(Status)

    explicit FabModelFile(QObject* parent = nullptr);
    ~FabModelFile() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl& source);
    Status status() const { return m_status; }
    QString errorString() const { return m_errorString; }
    QList<QObject*> parts() const { return m_parts; }

    void classBegin() override { m_settingUp = true; }
    void componentComplete() override;

signals:
    void loaded();

private:
    void load();
    void take(const FabModelRead& read);

    QUrl m_source;
    Status m_status = Null;
    QString m_errorString;
    QList<QObject*> m_parts;
    bool m_settingUp = false;
    // Set to stop the read in progress; each read has its own.
    std::shared_ptr<std::atomic<bool>> m_cancel;
    quint64 m_reads = 0;  // numbers the reads, so only the latest one's result is taken
};

}  // namespace cinequill
