// SPDX-License-Identifier: GPL-3.0-or-later
//
// CinequillStore: the one model object of the application. It holds the room as the user has
// set it up (screen, seating, projector throw, blackout, recliners, height-speaker cones), the
// footrest animation and the one-line status banner, and offers the user's four actions and the
// per-frame step. Every stored property and derived value is an observable Qt property.
//
//   CinequillStore store;                  // pre-rolls the footrests to ~0.719 rad
//   store.toggleBlackout();                // statusBanner -> "Room Lights On · ...", plays the latch
//   store.step(1.0f / 60.0f);              // advances the recliner spring one frame
#pragma once

#include "blueprint/korvana_3d_blueprint.h"
#include "spring/hydraulic_door_spring.h"
#include "voice/korvana_voice_intent_parser.h"

namespace korvana {
class KorvanaSoundFab3Foley;
}

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace cinequill {

class CinequillStore : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double screenDiagonalInches READ screenDiagonalInches WRITE setScreenDiagonalInches
                   NOTIFY screenDiagonalInchesChanged FINAL)
    Q_PROPERTY(double seatingDistanceFt READ seatingDistanceFt WRITE setSeatingDistanceFt
                   NOTIFY seatingDistanceFtChanged FINAL)
    Q_PROPERTY(bool blackoutMode READ blackoutMode WRITE setBlackoutMode NOTIFY blackoutModeChanged FINAL)
    Q_PROPERTY(bool reclinersExtended READ reclinersExtended WRITE setReclinersExtended
                   NOTIFY reclinersExtendedChanged FINAL)
    Q_PROPERTY(bool showAtmosCones READ showAtmosCones WRITE setShowAtmosCones NOTIFY showAtmosConesChanged FINAL)
    Q_PROPERTY(double throwRatio READ throwRatio WRITE setThrowRatio NOTIFY throwRatioChanged FINAL)
    Q_PROPERTY(QString statusBanner READ statusBanner WRITE setStatusBanner NOTIFY statusBannerChanged FINAL)
    // The footrest spring, as the scene reads it every frame.
    Q_PROPERTY(float reclinerAngleRad READ reclinerAngleRad NOTIFY reclinerSpringChanged FINAL)

    // Derived values, computed on every read.
    Q_PROPERTY(double screenWidthFt READ screenWidthFt NOTIFY screenDiagonalInchesChanged FINAL)
    Q_PROPERTY(double requiredThrowDistanceFt READ requiredThrowDistanceFt NOTIFY throwDistanceChanged FINAL)
    Q_PROPERTY(double viewingAngleDeg READ viewingAngleDeg NOTIFY viewingAngleChanged FINAL)
    Q_PROPERTY(bool isTHXOptimal READ isTHXOptimal NOTIFY viewingAngleChanged FINAL)
    Q_PROPERTY(QString ansiContrastLabel READ ansiContrastLabel NOTIFY blackoutModeChanged FINAL)

public:
    explicit CinequillStore(QObject* parent = nullptr);
    // A store that plays its cues on `foley` instead of the process's shared foley engine.
    explicit CinequillStore(korvana::KorvanaSoundFab3Foley& foley, QObject* parent = nullptr);

    double screenDiagonalInches() const { return m_screenDiagonalInches; }
    double seatingDistanceFt() const { return m_seatingDistanceFt; }
    bool blackoutMode() const { return m_blackoutMode; }
    bool reclinersExtended() const { return m_reclinersExtended; }
    bool showAtmosCones() const { return m_showAtmosCones; }
    double throwRatio() const { return m_throwRatio; }
    QString statusBanner() const { return m_statusBanner; }
    const korvana::HydraulicDoorSpring& reclinerSpring() const { return m_reclinerSpring; }
    float reclinerAngleRad() const { return m_reclinerSpring.angleRad; }

    // Setters do not clamp; assigning the current value notifies nobody.
    void setScreenDiagonalInches(double inches);
    void setSeatingDistanceFt(double feet);
    void setBlackoutMode(bool on);
    void setReclinersExtended(bool extended);
    void setShowAtmosCones(bool shown);
    void setThrowRatio(double ratio);
    void setStatusBanner(const QString& text);
    void setReclinerSpring(const korvana::HydraulicDoorSpring& spring);

    double screenWidthFt() const;
    double requiredThrowDistanceFt() const;
    double viewingAngleDeg() const;
    bool isTHXOptimal() const;
    QString ansiContrastLabel() const;

    Q_INVOKABLE void toggleBlackout();
    Q_INVOKABLE void toggleRecliners();
    Q_INVOKABLE void toggleAtmos();
    Q_INVOKABLE void calibrateReferenceThrow();
    // Runs the action a resolved voice command names; unknown ids do nothing.
    Q_INVOKABLE void handleVoiceAction(const QString& actionID);
    // A resolved voice command; only its actionID matters here.
    void handleVoice(const korvana::VoiceCommandResolution& resolution);
    // The same for a resolution handed over from QML (a map with an "actionID" entry).
    Q_INVOKABLE void handleVoice(const QVariantMap& resolution);
    // One frame of the recliner spring; dt is limited to 0.004 ... 0.033 s. Allocates nothing.
    Q_INVOKABLE void step(float dt);

    // The room as a portable blueprint document. Also saves it in this product's workspace
    // ledger under "theater_latest", every time, on a background thread (blueprintSaved()
    // follows).
    korvana::Korvana3DBlueprint makeBlueprint();
    // Takes the screen ("screenIn", clamped to 100...165), the seating ("seatFt", 8...18) and
    // the three switches from a document; whatever it does not carry stays as it is.
    void applyBlueprint(const korvana::Korvana3DBlueprint& blueprint);
    // The same two for QML, with the blueprint as its JSON text. An import that does not read
    // as a blueprint changes nothing and gives false.
    Q_INVOKABLE QString makeBlueprintJson();
    Q_INVOKABLE bool applyBlueprintJson(const QString& json);

signals:
    void screenDiagonalInchesChanged();
    void seatingDistanceFtChanged();
    void blackoutModeChanged();
    void reclinersExtendedChanged();
    void showAtmosConesChanged();
    void throwRatioChanged();
    void statusBannerChanged();
    void reclinerSpringChanged();
    void throwDistanceChanged();
    void viewingAngleChanged();
    // A room makeBlueprint() saved is in the workspace ledger (a store that could not take it
    // yet keeps it and lands it later on its own). One per save, in order, on the application's
    // thread.
    void blueprintSaved();

private:
    void saveAsLatestTheater(const korvana::Korvana3DBlueprint& blueprint);

    korvana::KorvanaSoundFab3Foley& foley();

    korvana::KorvanaSoundFab3Foley* m_foley = nullptr;  // none: the shared engine, on first use
    double m_screenDiagonalInches = 135.0;
    double m_seatingDistanceFt = 12.0;
    bool m_blackoutMode = true;
    bool m_reclinersExtended = true;
    bool m_showAtmosCones = true;
    double m_throwRatio = 1.38;
    korvana::HydraulicDoorSpring m_reclinerSpring{0.72f, 20.0f, 6.6f};
    QString m_statusBanner;
};

}  // namespace cinequill
