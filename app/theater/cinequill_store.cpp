// SPDX-License-Identifier: GPL-3.0-or-later
#include "theater/cinequill_store.h"

#include "core/decimal_text.h"
#include "foley/korvana_sound_fab3_foley.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cinequill {

namespace {
// Width as a share of the diagonal for a 16:9 screen, 16 over the square root of 16² + 9². The
// default 135" diagonal gives 135 × 0.8716 / 12 ≈ 9.81 ft of width.
constexpr double kWidthShareOfDiagonal = 0.8716;  // 16:9 screen
// Half of the 40° reference field of view; calibrateReferenceThrow divides the half-width by it.
constexpr double kTan20Deg = 0.36397023426620234;
constexpr double kDegreesPerRadian = 57.29577951308232;
}  // namespace

CinequillStore::CinequillStore(QObject* parent)
    : QObject(parent)
    , m_statusBanner(QStringLiteral("7.1.4 Dolby Atmos · 40° THX Reference FOV"))
{
    // Pre-roll 0.8 s of the opening so the first frame already shows the footrests open.
    m_reclinerSpring.targetAngleRad = m_reclinerSpring.maxOpenRad;
    // 48 steps of 1/60 s make the 0.8 s. Each step holds the spring open because
    // m_reclinersExtended starts true and the target is already at maxOpenRad.
    for (int i = 0; i < 48; ++i)
        m_reclinerSpring.step(1.0f / 60.0f, m_reclinersExtended);
}

CinequillStore::CinequillStore(korvana::KorvanaSoundFab3Foley& foley, QObject* parent)
    : CinequillStore(parent)
{
    // The delegating constructor has already pre-rolled the spring by now, which plays no cue, so
    // setting the engine afterwards loses nothing. The store keeps only a pointer, so `foley` must
    // outlive it.
    m_foley = &foley;
}

korvana::KorvanaSoundFab3Foley& CinequillStore::foley()
{
    // The shared engine is looked up on every call; a store built without an engine never stores
    // one.
    return m_foley ? *m_foley : korvana::KorvanaSoundFab3Foley::shared();
}

void CinequillStore::setScreenDiagonalInches(double inches)
{
    // Exact comparison: a tiny difference still notifies, and a NaN never equals itself, so
    // assigning NaN notifies every time.
    if (inches == m_screenDiagonalInches)
        return;
    m_screenDiagonalInches = inches;
    emit screenDiagonalInchesChanged();
    // The diagonal feeds the width, so the throw and the angle change with it; screenWidthFt
    // reuses screenDiagonalInchesChanged as its own notification.
    emit throwDistanceChanged();
    emit viewingAngleChanged();
}

void CinequillStore::setSeatingDistanceFt(double feet)
{
    if (feet == m_seatingDistanceFt)
        return;
    m_seatingDistanceFt = feet;
    emit seatingDistanceFtChanged();
    // The seat enters only the viewing angle, not the throw.
    emit viewingAngleChanged();
}

void CinequillStore::setBlackoutMode(bool on)
{
    if (on == m_blackoutMode)
        return;
    m_blackoutMode = on;
    emit blackoutModeChanged();
}

void CinequillStore::setReclinersExtended(bool extended)
{
    if (extended == m_reclinersExtended)
        return;
    m_reclinersExtended = extended;
    emit reclinersExtendedChanged();
}

void CinequillStore::setShowAtmosCones(bool shown)
{
    if (shown == m_showAtmosCones)
        return;
    m_showAtmosCones = shown;
    emit showAtmosConesChanged();
}

void CinequillStore::setThrowRatio(double ratio)
{
    if (ratio == m_throwRatio)
        return;
    m_throwRatio = ratio;
    emit throwRatioChanged();
    // The throw ratio enters only the throw, not the viewing angle.
    emit throwDistanceChanged();
}

void CinequillStore::setStatusBanner(const QString& text)
{
    if (text == m_statusBanner)
        return;
    m_statusBanner = text;
    emit statusBannerChanged();
}

void CinequillStore::setReclinerSpring(const korvana::HydraulicDoorSpring& spring)
{
    if (spring == m_reclinerSpring)
        return;
    m_reclinerSpring = spring;
    emit reclinerSpringChanged();
}

double CinequillStore::screenWidthFt() const
{
    return m_screenDiagonalInches * kWidthShareOfDiagonal / 12.0;
}

double CinequillStore::requiredThrowDistanceFt() const
{
    // With the defaults, 9.81 ft × 1.38 ≈ 13.5 ft.
    return screenWidthFt() * m_throwRatio;
}

double CinequillStore::viewingAngleDeg() const
{
    // Seats nearer than 4 ft count as 4 ft, which keeps the divisor away from zero. With the
    // defaults, atan(4.90 / 12) ≈ 22.2°, doubled to 44.4°.
    return 2.0 * std::atan((screenWidthFt() * 0.5) / std::max(m_seatingDistanceFt, 4.0)) * kDegreesPerRadian;
}

bool CinequillStore::isTHXOptimal() const
{
    const double angle = viewingAngleDeg();
    // The default 44.4° passes. An 8 ft seat before a 137.9" screen gives about 64°, which fails.
    return angle >= 36.0 && angle <= 45.0;  // false for NaN
}

QString CinequillStore::ansiContrastLabel() const
{
    // Depends only on blackoutMode, hence the property's NOTIFY blackoutModeChanged.
    return m_blackoutMode ? QStringLiteral("420:1 Reference") : QStringLiteral("68:1 Glare Wash");
}

// The operations below always notify, even when a value ends up where it started.

void CinequillStore::toggleBlackout()
{
    m_blackoutMode = !m_blackoutMode;
    emit blackoutModeChanged();
    // The dark room swallows the highs and thickens the reverb; the lit room sounds like a studio.
    foley().setAcousticSpace(m_blackoutMode ? korvana::SoundFabAcousticSpace::muffledInterior
                                            : korvana::SoundFabAcousticSpace::studioIndoor);
    // The acoustic space is set before the cue is played.
    foley().play(korvana::SoundFab3FoleyCue::softCloseLatch, korvana::KorvanaHapticSignature::softClick);
    m_statusBanner = m_blackoutMode ? QStringLiteral("Cinema Blackout On · 420:1 ANSI Contrast")
                                    : QStringLiteral("Room Lights On · Wall Glare Active (68:1)");
    emit statusBannerChanged();
}

void CinequillStore::toggleRecliners()
{
    m_reclinersExtended = !m_reclinersExtended;
    emit reclinersExtendedChanged();
    // Retracting leaves the target alone: the next step, with holdOpen false, pulls it to 0.
    if (m_reclinersExtended) {
        m_reclinerSpring.targetAngleRad = m_reclinerSpring.maxOpenRad;
        emit reclinerSpringChanged();
    }
    foley().play(korvana::SoundFab3FoleyCue::hydraulicDoor, korvana::KorvanaHapticSignature::heavyLatch);
    m_statusBanner = m_reclinersExtended ? QStringLiteral("Motorized Recliners Extended · 24\" Rear Buffer")
                                         : QStringLiteral("Recliners Upright");
    emit statusBannerChanged();
}

void CinequillStore::toggleAtmos()
{
    m_showAtmosCones = !m_showAtmosCones;
    emit showAtmosConesChanged();
    foley().play(korvana::SoundFab3FoleyCue::subBassThump, korvana::KorvanaHapticSignature::beatPulse);
    m_statusBanner = m_showAtmosCones ? QStringLiteral("7.1.4 Dolby Atmos Height Dispersion Active")
                                      : QStringLiteral("Atmos Acoustic Rays Hidden");
    emit statusBannerChanged();
}

void CinequillStore::calibrateReferenceThrow()
{
    // The distance at which the screen fills exactly a 40° horizontal field of view.
    double seat = (screenWidthFt() * 0.5) / kTan20Deg;
    // Limited to the seat slider's 8…18 ft range. With the defaults, 4.90 / 0.364 ≈ 13.47 ft lies
    // inside it and shows as 13.5.
    seat = std::min(std::max(seat, 8.0), 18.0);
    // Writes the field directly rather than through the setter, so both signals go out even when
    // the seat was already there.
    m_seatingDistanceFt = seat;
    emit seatingDistanceFtChanged();
    emit viewingAngleChanged();

    // Built as UTF-8 and read back with fromStdString, which decodes UTF-8, so the degree sign and
    // middle dot survive. With the defaults, seat and throw both read 13.5 ft.
    const std::string text = "THX 40\u00b0 Calibrated \u00b7 Sit " + korvana::fixedDecimal(m_seatingDistanceFt, 1) +
                             " ft \u00b7 Throw " + korvana::fixedDecimal(requiredThrowDistanceFt(), 1) + " ft";
    m_statusBanner = QString::fromStdString(text);
    emit statusBannerChanged();
}

void CinequillStore::handleVoiceAction(const QString& actionID)
{
    // Ids must match exactly, case included; anything else falls through every branch.
    if (actionID == QLatin1String("toggle_recliners"))
        toggleRecliners();
    else if (actionID == QLatin1String("toggle_blackout"))
        toggleBlackout();
    else if (actionID == QLatin1String("toggle_atmos"))
        toggleAtmos();
    else if (actionID == QLatin1String("calibrate_throw"))
        calibrateReferenceThrow();
}

void CinequillStore::handleVoice(const korvana::VoiceCommandResolution& resolution)
{
    handleVoiceAction(QString::fromStdString(resolution.actionID));
}

void CinequillStore::handleVoice(const QVariantMap& resolution)
{
    // A map without an "actionID" entry yields an id that matches no branch.
    handleVoiceAction(resolution.value(QStringLiteral("actionID")).toString());
}

void CinequillStore::step(float dt)
{
    // min then max, as comparisons: a NaN passes through and the spring takes it as 0.001.
    if (dt > 0.033f)
        dt = 0.033f;
    // For example, a dt of 0.1 s becomes 0.033 s and a dt of 0 becomes 0.004 s.
    if (dt < 0.004f)
        dt = 0.004f;
    m_reclinerSpring.step(dt, m_reclinersExtended);
    // Notifies after every step, whether or not the angle moved.
    emit reclinerSpringChanged();
}

}  // namespace cinequill
