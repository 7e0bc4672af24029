// SPDX-License-Identifier: GPL-3.0-or-later
#include "foley/korvana_foley_player.h"

#include "foley/korvana_sound_fab3_foley.h"

namespace korvana {

KorvanaFoleyPlayer::KorvanaFoleyPlayer(QObject* parent)
    : QObject(parent)
{
}

void KorvanaFoleyPlayer::play(const QString& cue, const QString& haptic)
{
    const auto c = foleyCueFromRawValue(cue.toStdString());
    if (!c)
        return;
    KorvanaSoundFab3Foley::shared().play(*c, hapticSignatureFromRawValue(haptic.toStdString()));
}

bool KorvanaFoleyPlayer::muted() const
{
    return KorvanaSoundFab3Foley::shared().isMuted();
}

void KorvanaFoleyPlayer::setMuted(bool muted)
{
    auto& foley = KorvanaSoundFab3Foley::shared();
    if (foley.isMuted() == muted)
        return;
    foley.setMuted(muted);
    emit mutedChanged();
}

QString KorvanaFoleyPlayer::acousticSpace() const
{
    const auto raw = rawValue(KorvanaSoundFab3Foley::shared().acousticSpace());
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

void KorvanaFoleyPlayer::setAcousticSpace(const QString& space)
{
    const auto s = acousticSpaceFromRawValue(space.toStdString());
    auto& foley = KorvanaSoundFab3Foley::shared();
    if (!s || *s == foley.acousticSpace())
        return;
    foley.setAcousticSpace(*s);
    emit acousticSpaceChanged();
}

}  // namespace korvana
