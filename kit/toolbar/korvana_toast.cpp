// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar/korvana_toast.h"

#include <QTimer>

namespace korvana {

KorvanaToast::KorvanaToast(QObject* parent)
    : QObject(parent)
{
}

void KorvanaToast::setDurationMs(int ms)
{
    if (ms == m_durationMs)
        return;
    m_durationMs = ms;
    emit durationMsChanged();
}

void KorvanaToast::flash(const QString& text)
{
    m_text = text;
    m_visible = true;
    emit textChanged();
    // Timers are never cancelled; each one clears only the text it was started for.
    QTimer::singleShot(m_durationMs, Qt::PreciseTimer, this, [this, text] {
        if (m_visible && m_text == text) {
            m_visible = false;
            emit textChanged();
        }
    });
}

}  // namespace korvana
