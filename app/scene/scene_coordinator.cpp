// SPDX-License-Identifier: GPL-3.0-or-later
#include "scene/scene_coordinator.h"

#include "scene/fab_asset_locator.h"
#include "scene/frame_step.h"
#include "theater/cinequill_store.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QQuickWindow>
#include <QTimer>
#include <QVector3D>
#include <QtMath>

#include <chrono>
#include <cmath>

namespace cinequill {

namespace {

// Render time in seconds on a clock that never jumps; never 0 in practice, so 0 can mean
// "no frame yet".
double renderClockSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Coordinator::Coordinator(QObject* parent)
    : QObject(parent)
{
}

Coordinator::~Coordinator()
{
    QObject::disconnect(m_renderHook);
}

void Coordinator::setStore(CinequillStore* store)
{
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        // The window's controls change the store between frames; follow at once as well, so
        // the nodes never wait for the next frame to show a new value.
        for (auto signal : {&CinequillStore::screenDiagonalInchesChanged, &CinequillStore::seatingDistanceFtChanged,
                            &CinequillStore::blackoutModeChanged, &CinequillStore::showAtmosConesChanged,
                            &CinequillStore::reclinersExtendedChanged})
            connect(m_store, signal, this, &Coordinator::syncVisuals);
        // Any change may set something moving (the recliners' spring above all): one frame
        // follows every change, and that frame decides whether more are needed.
        const QMetaObject* storeMeta = m_store->metaObject();
        const QMetaMethod requestFrame = metaObject()->method(metaObject()->indexOfMethod("requestFrame()"));
        for (int i = storeMeta->propertyOffset(); i < storeMeta->propertyCount(); ++i) {
            const QMetaProperty property = storeMeta->property(i);
            if (property.hasNotifySignal())
                connect(m_store, property.notifySignal(), this, requestFrame);
        }
    }
    emit storeChanged();
}

void Coordinator::bind(Target& target, QQuick3DObject* object, const char* property)
{
    target.object = object;
    target.property = {};
    if (object) {
        const QMetaObject* meta = object->metaObject();
        target.property = meta->property(meta->indexOfProperty(property));
    }
}

void Coordinator::write(const Target& target, const QVariant& value)
{
    if (target.object && target.property.isValid())
        target.property.write(target.object, value);
}

void Coordinator::setScreenNode(QQuick3DObject* node)
{
    bind(m_screenNode, node, "scale");
    emit nodesChanged();
}

void Coordinator::setLaserConeNode(QQuick3DObject* node)
{
    m_laserConeNode = node;
    emit nodesChanged();
}

void Coordinator::setAtmosRoot(QQuick3DObject* node)
{
    bind(m_atmosRoot, node, "visible");
    emit nodesChanged();
}

void Coordinator::setReclinerRowNode(QQuick3DObject* node)
{
    bind(m_reclinerRowNode, node, "position");
    m_reclinerRowRead = m_reclinerRowNode.property;
    emit nodesChanged();
}

void Coordinator::setFootrestPivot(QQuick3DObject* node)
{
    bind(m_footrestPivot, node, "eulerRotation");
    emit nodesChanged();
}

void Coordinator::setRoomLight(QQuick3DObject* light)
{
    bind(m_roomLight, light, "brightness");
    emit nodesChanged();
}

void Coordinator::setScreenGlow(QQuick3DObject* light)
{
    bind(m_screenGlow, light, "brightness");
    emit nodesChanged();
}

void Coordinator::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    QObject::disconnect(m_renderHook);
    m_window = window;
    if (m_window) {
        // Runs on the render thread: it must not touch the store or the nodes, only post the
        // frame's job to the main thread with a weak reference, so a frame that arrives while
        // the view goes away does nothing.
        QPointer<Coordinator> weak(this);
        m_renderHook = connect(
            m_window, &QQuickWindow::beforeRendering, m_window,
            [weak] {
                const double time = renderClockSeconds();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [weak, time] {
                        if (Coordinator* coordinator = weak.data())
                            coordinator->processFrame(time);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        m_window->update();
    }
    emit windowChanged();
}

void Coordinator::processFrame(double time)
{
    const double interval = m_lastTime == 0.0 ? INFINITY : time - m_lastTime;
    const float dt = frameTimeStep(m_lastTime, time);
    m_lastTime = time;
    if (m_store) {
        // The step's own change notice asks for no frame: whether another one follows is
        // decided below.
        m_stepping = true;
        m_store->step(dt);
        m_stepping = false;
    }
    syncVisuals();
    emit frameProcessed();
    // Frames are drawn only while the picture can change. Orbiting the camera, sheets and
    // toasts bring their own frames and every store change asks for one (requestFrame); what
    // only this job knows is whether the footrests are still moving. While they are, ask for
    // the next frame, at most 60 a second: a display with vertical sync paces the frames
    // itself; without it (software OpenGL, virtual displays) frames would follow each other as
    // fast as the CPU allows, so the next one waits for the rest of its 1/60 s. Once they rest
    // the window sleeps; the first frame after the pause steps like a stalled one (33 ms).
    if (!m_window || !m_store || springSettled(m_store->reclinerSpring()))
        return;
    constexpr double kFrameInterval = 1.0 / 60.0;
    if (!(interval < 0.75 * kFrameInterval)) {
        m_window->update();
        return;
    }
    const int waitMs = static_cast<int>(std::ceil((kFrameInterval - interval) * 1000.0));
    QTimer::singleShot(waitMs, m_window, [window = m_window] {
        if (window)
            window->update();
    });
}

void Coordinator::requestFrame()
{
    if (m_window && !m_stepping)
        m_window->update();
}

void Coordinator::syncVisuals()
{
    if (!m_store)
        return;
    const auto screenScale = static_cast<float>(m_store->screenDiagonalInches() / 135.0);
    write(m_screenNode, QVector3D(screenScale, screenScale, 1.0f));

    if (m_reclinerRowNode.object && m_reclinerRowRead.isValid()) {
        auto position = m_reclinerRowRead.read(m_reclinerRowNode.object).value<QVector3D>();
        position.setZ(static_cast<float>((m_store->seatingDistanceFt() - 10.0) * 0.25 + 1.0));
        write(m_reclinerRowNode, position);
    }

    // Qt Quick 3D takes Euler angles in degrees.
    const float pitchRad = m_store->reclinerSpring().angleRad * -1.45f;
    const float pitchDeg = qRadiansToDegrees(pitchRad);
    write(m_footrestPivot, QVector3D(pitchDeg, 0.0f, 0.0f));
    if (pitchDeg != m_footrestPitchDeg) {
        m_footrestPitchDeg = pitchDeg;
        emit footrestPitchChanged();
    }

    write(m_atmosRoot, m_store->showAtmosCones());

    const bool blackout = m_store->blackoutMode();
    write(m_roomLight, (blackout ? kRoomLightBlackout : kRoomLightLit) * kBrightnessPerIntensity);
    write(m_screenGlow, (blackout ? kScreenGlowBlackout : kScreenGlowLit) * kBrightnessPerIntensity);
}

QUrl Coordinator::locateFabAsset(const QString& name) const
{
    const std::optional<QString> path = findFabAsset(name, fabAssetSearchRoots());
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

}  // namespace cinequill
