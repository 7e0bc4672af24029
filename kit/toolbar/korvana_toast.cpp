// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolbar/korvana_toast.h"

#include "store/local_defaults_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace korvana {

KorvanaToast::KorvanaToast(QObject* parent)
    : QObject(parent)
{
    showCannotSaveNoticeOf(KorvanaLocalDefaultsStore::shared());
}

void KorvanaToast::showCannotSaveNoticeOf(KorvanaLocalDefaultsStore& store)
{
    store.setCannotSaveHandler([toast = QPointer<KorvanaToast>(this)](const std::string& notice) {
        // Queued to the toast's own thread, where the pointer may be checked safely.
        QObject* context = QCoreApplication::instance();
        if (!context)
            return;
        QMetaObject::invokeMethod(context, [toast, text = QString::fromStdString(notice)] {
            if (toast)
                toast->flash(text);
        }, Qt::QueuedConnection);
    });
}

void KorvanaToast::setDurationMs(int ms)
{
    if (ms == m_durationMs)
        return;
    m_durationMs = ms;
    emit durationMsChanged();
}

void KorvanaToast::setScheduler(Scheduler scheduler)
{
    m_scheduler = std::move(scheduler);
}

void KorvanaToast::flash(const QString& text)
{
    m_text = text;
    m_visible = true;
    emit textChanged();
    // Timers are never cancelled; each one clears only the text it was started for.
    auto clear = [toast = QPointer<KorvanaToast>(this), text] {
        if (toast && toast->m_visible && toast->m_text == text) {
            toast->m_visible = false;
            emit toast->textChanged();
        }
    };
    if (m_scheduler)
        m_scheduler(std::chrono::milliseconds(m_durationMs), std::move(clear));
    else
        QTimer::singleShot(m_durationMs, Qt::PreciseTimer, this, std::move(clear));
}

}  // namespace korvana
