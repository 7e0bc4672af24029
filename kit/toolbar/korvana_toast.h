// SPDX-License-Identifier: GPL-3.0-or-later
//
// KorvanaToast: the toolbar's short-lived confirmation line. flash(text) shows the text at once
// and clears it 3.4 s later, but only if it still shows that same text: a newer toast keeps its
// own full 3.4 s, while repeating the same text lets the earlier timer clear it early. It also
// shows, once, that the local defaults cannot be saved (see KorvanaLocalDefaultsStore).
//
//   toast.flash("Blackout on");        // text == "Blackout on"; cleared 3.4 s later
//
// The clearing waits on a Qt timer of the toast's thread; setScheduler() hands the waiting to
// someone else (a test that runs its own clock).
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace korvana {

class KorvanaLocalDefaultsStore;

class KorvanaToast : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text NOTIFY textChanged FINAL)
    Q_PROPERTY(bool visible READ isVisible NOTIFY textChanged FINAL)
    Q_PROPERTY(int durationMs READ durationMs WRITE setDurationMs NOTIFY durationMsChanged FINAL)

public:
    explicit KorvanaToast(QObject* parent = nullptr);

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    int durationMs() const { return m_durationMs; }
    void setDurationMs(int ms);

    // Runs `clear` once `delay` has passed, on the toast's thread. `clear` does nothing once
    // the toast is gone.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> clear)>;
    // Replaces the Qt timer for toasts flashed from now on; an empty one restores it.
    void setScheduler(Scheduler scheduler);

    Q_INVOKABLE void flash(const QString& text);
    // Flashes the store's notice when its changes cannot be saved (on this object's thread,
    // whichever thread found it). Made for the shared store at construction.
    void showCannotSaveNoticeOf(KorvanaLocalDefaultsStore& store);

signals:
    void textChanged();
    void durationMsChanged();

private:
    QString m_text;
    bool m_visible = false;
    int m_durationMs = 3400;
    Scheduler m_scheduler;
};

}  // namespace korvana
