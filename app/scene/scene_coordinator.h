// SPDX-License-Identifier: GPL-3.0-or-later
//
// Coordinator: the object behind CinequillSceneView that owns the handful of scene nodes and
// lights that change after the room is built, and keeps them in step with the theater store.
// Once per rendered frame the window's render thread only posts a job to the main thread,
// holding the coordinator weakly; the job derives the time step, steps the store and copies the
// store's values onto the nodes (syncVisuals). The window renders only while the picture can
// change: a frame follows every store change, and further frames only while the recliners'
// spring still moves; orbiting and the window's own animations bring their own frames.
//
//   Coordinator {
//       store: theaterStore
//       screenNode: screen; laserConeNode: laserCone; atmosRoot: atmos
//       reclinerRowNode: row; footrestPivot: pivot; roomLight: sun; screenGlow: glow
//       window: view.Window.window      // starts the per-frame job
//   }
//
// Light intensities are given in the lumen-like units of the room's description (1000 = a
// full-strength light); Qt Quick 3D's brightness is that number divided by 1000, which keeps
// every relation between the lights: in blackout the screen glow (0.76) outshines the room
// light (0.24), with the lights on the room light (0.98) outshines the glow (0.42).
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuick3DObject>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "theater/cinequill_store.h"

namespace cinequill {

class Coordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(cinequill::CinequillStore* store READ store WRITE setStore NOTIFY storeChanged REQUIRED FINAL)
    Q_PROPERTY(QQuick3DObject* screenNode READ screenNode WRITE setScreenNode NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* laserConeNode READ laserConeNode WRITE setLaserConeNode NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* atmosRoot READ atmosRoot WRITE setAtmosRoot NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* reclinerRowNode READ reclinerRowNode WRITE setReclinerRowNode NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* footrestPivot READ footrestPivot WRITE setFootrestPivot NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* roomLight READ roomLight WRITE setRoomLight NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuick3DObject* screenGlow READ screenGlow WRITE setScreenGlow NOTIFY nodesChanged FINAL)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    Q_PROPERTY(double lastTime READ lastTime NOTIFY frameProcessed FINAL)
    // The footrests' pitch in degrees, for every other row of footrests that swings with the
    // pivot (the seats of the user's own room).
    Q_PROPERTY(float footrestPitchDeg READ footrestPitchDeg NOTIFY footrestPitchChanged FINAL)

public:
    // Brightness of a Qt Quick 3D light for a light intensity of the room's description.
    static constexpr float kBrightnessPerIntensity = 1.0f / 1000.0f;
    static constexpr float kRoomLightBlackout = 240.0f;
    static constexpr float kRoomLightLit = 980.0f;
    static constexpr float kScreenGlowBlackout = 760.0f;
    static constexpr float kScreenGlowLit = 420.0f;

    explicit Coordinator(QObject* parent = nullptr);
    ~Coordinator() override;

    CinequillStore* store() const { return m_store; }
    void setStore(CinequillStore* store);
    QQuick3DObject* screenNode() const { return m_screenNode.object; }
    QQuick3DObject* laserConeNode() const { return m_laserConeNode; }
    QQuick3DObject* atmosRoot() const { return m_atmosRoot.object; }
    QQuick3DObject* reclinerRowNode() const { return m_reclinerRowNode.object; }
    QQuick3DObject* footrestPivot() const { return m_footrestPivot.object; }
    QQuick3DObject* roomLight() const { return m_roomLight.object; }
    QQuick3DObject* screenGlow() const { return m_screenGlow.object; }
    void setScreenNode(QQuick3DObject* node);
    void setLaserConeNode(QQuick3DObject* node);
    void setAtmosRoot(QQuick3DObject* node);
    void setReclinerRowNode(QQuick3DObject* node);
    void setFootrestPivot(QQuick3DObject* node);
    void setRoomLight(QQuick3DObject* light);
    void setScreenGlow(QQuick3DObject* light);
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);
    double lastTime() const { return m_lastTime; }
    float footrestPitchDeg() const { return m_footrestPitchDeg; }

    // Copies the store's screen size, seating distance, footrest angle, cone visibility and
    // blackout light levels onto the scene. Main thread only.
    Q_INVOKABLE void syncVisuals();

    // The main-thread job of one rendered frame with that frame's render time in seconds.
    void processFrame(double time);

    // Where an optional model file of that name lives, or an empty URL when there is none.
    Q_INVOKABLE QUrl locateFabAsset(const QString& name) const;

    // Asks the window for one more frame (nothing without a window).
    Q_INVOKABLE void requestFrame();

signals:
    void storeChanged();
    void nodesChanged();
    void windowChanged();
    void frameProcessed();
    void footrestPitchChanged();

private:
    // A node with the one property the synchronisation writes, looked up once.
    struct Target {
        QPointer<QQuick3DObject> object;
        QMetaProperty property;
    };
    static void bind(Target& target, QQuick3DObject* object, const char* property);
    static void write(const Target& target, const QVariant& value);

    CinequillStore* m_store = nullptr;
    Target m_screenNode;
    QPointer<QQuick3DObject> m_laserConeNode;
    Target m_atmosRoot;
    Target m_reclinerRowNode;
    QMetaProperty m_reclinerRowRead;
    Target m_footrestPivot;
    Target m_roomLight;
    Target m_screenGlow;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_renderHook;
    double m_lastTime = 0.0;
    float m_footrestPitchDeg = 0.0f;
    bool m_stepping = false;
};

}  // namespace cinequill
