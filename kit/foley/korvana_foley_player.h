// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaFoleyPlayer: the shared foley engine for QML, as the singleton `Foley` of the module
// Korvana.Foley. Cue, haptic and space names are the enumeration names; an unknown name plays
// nothing.
//
//   import Korvana.Foley
//   Button { onClicked: Foley.play("uiGlassConfirm", "softClick") }
//   Foley.acousticSpace = "concertArena"
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace korvana {

class KorvanaFoleyPlayer : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Foley)
    QML_SINGLETON

    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged FINAL)
    Q_PROPERTY(QString acousticSpace READ acousticSpace WRITE setAcousticSpace NOTIFY acousticSpaceChanged FINAL)

public:
    explicit KorvanaFoleyPlayer(QObject* parent = nullptr);

    // Plays a cue through KorvanaSoundFab3Foley::shared(); haptic may be empty.
    Q_INVOKABLE void play(const QString& cue, const QString& haptic = QString());

    bool muted() const;
    void setMuted(bool muted);
    QString acousticSpace() const;
    void setAcousticSpace(const QString& space);

signals:
    void mutedChanged();
    void acousticSpaceChanged();
};

}  // namespace korvana
