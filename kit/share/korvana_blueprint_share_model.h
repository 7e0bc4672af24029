// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaBlueprintShareModel: what the share sheet shows and does for one presentation. The
// package (share code, sizes, room code) is computed once, when the blueprint is given; loading
// a pasted code decodes it and, on success, records the milestone and hands the blueprint on.
//
//   KorvanaBlueprintShareModel { appID: "com.korvana.sonvarapro"; blueprintJson: store.makeBlueprintJson() }
#pragma once

#include "blueprint/korvana_3d_blueprint.h"
#include "share/room_link.h"
#include "share/share_codec.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace korvana {

class KorvanaBlueprintShareModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The product's raw value (KorvanaAppID).
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY packageChanged FINAL)
    // The scene to share, as blueprint JSON; the package is computed from the first value given.
    Q_PROPERTY(QString blueprintJson READ blueprintJson WRITE setBlueprintJson NOTIFY packageChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY packageChanged FINAL)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY packageChanged FINAL)
    Q_PROPERTY(qint64 compressedBytes READ compressedBytes NOTIFY packageChanged FINAL)
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY packageChanged FINAL)
    Q_PROPERTY(QString previewURL READ previewURL NOTIFY packageChanged FINAL)
    // The one-line result of the last load: none until a load is tried.
    Q_PROPERTY(QString statusBanner READ statusBanner NOTIFY statusBannerChanged FINAL)

public:
    explicit KorvanaBlueprintShareModel(QObject* parent = nullptr);

    QString appID() const { return m_appID; }
    void setAppID(const QString& rawValue);
    QString blueprintJson() const { return m_blueprintJson; }
    void setBlueprintJson(const QString& json);

    QString title() const;
    QString shareCode() const;
    qint64 compressedBytes() const;
    QString roomCode() const;
    QString previewURL() const;
    QString statusBanner() const { return m_statusBanner; }

    // True when the text holds something besides white space and line breaks.
    Q_INVOKABLE static bool hasImportText(const QString& text);
    // Records that the product shared a blueprint (the share button was used).
    Q_INVOKABLE void recordShared();
    // Decodes a pasted code or deep link. On success records the milestone, sets the banner to
    // Loaded "title"! and emits imported; otherwise sets the error banner.
    Q_INVOKABLE bool load(const QString& text);

signals:
    void packageChanged();
    void statusBannerChanged();
    void imported(const QString& blueprintJson, const QString& title);

private:
    void computePackage();

    QString m_appID;
    QString m_blueprintJson;
    std::optional<Korvana3DBlueprint> m_blueprint;
    BlueprintSharePackage m_package;
    CloudflareRoomInvite m_invite;
    QString m_statusBanner;
};

}  // namespace korvana
