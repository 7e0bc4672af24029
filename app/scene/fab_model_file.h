// SPDX-License-Identifier: GPL-3.0-or-later
//
// FabModelFile: a furniture model file read for QML, as one part per material, each with its
// geometry (every node's transform already applied) and its material's factors. FabModel.qml
// turns the parts into models under one node. A file that needs a full importer (textures,
// skins, …) reports Unsupported; a missing or broken one reports Error.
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

namespace cinequill {

struct FabModelPart;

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
    enum Status { Null, Ready, Unsupported, Error };
    Q_ENUM(Status)

    explicit FabModelFile(QObject* parent = nullptr);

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

    QUrl m_source;
    Status m_status = Null;
    QString m_errorString;
    QList<QObject*> m_parts;
    bool m_settingUp = false;
};

}  // namespace cinequill
