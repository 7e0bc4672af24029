// SPDX-License-Identifier: GPL-3.0-or-later
#include "bonjour/avahi_qt_poll.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// Avahi may free a watch or timeout from inside that very callback. While a callback runs, the
// Qt objects behind a freed handle are deleted later (never inside their own signal); outside
// callbacks they are deleted at once. No code touches a handle after invoking its callback.

struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent wanted{};
    AvahiWatchEvent happened{};
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    QSocketNotifier* read = nullptr;
    QSocketNotifier* write = nullptr;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    QTimer* timer = nullptr;
};

namespace korvana {
namespace {

thread_local int t_callbackDepth = 0;

struct InCallback {
    InCallback() { ++t_callbackDepth; }
    ~InCallback() { --t_callbackDepth; }
    InCallback(const InCallback&) = delete;
    InCallback& operator=(const InCallback&) = delete;
};

void dispose(QObject* object)
{
    object->disconnect();
    if (t_callbackDepth > 0)
        object->deleteLater();
    else
        delete object;
}

void fire(AvahiWatch* w, AvahiWatchEvent event)
{
    InCallback guard;
    w->happened = event;
    // The callback may free w; it is not touched afterwards.
    w->callback(w, w->fd, event, w->userdata);
}

void applyEvents(AvahiWatch* w)
{
    // A hang-up or error wakes the read notifier too, and Avahi's reader then sees end of file,
    // so reading covers AVAHI_WATCH_ERR and AVAHI_WATCH_HUP.
    w->read->setEnabled((w->wanted & (AVAHI_WATCH_IN | AVAHI_WATCH_ERR | AVAHI_WATCH_HUP)) != 0);
    w->write->setEnabled((w->wanted & AVAHI_WATCH_OUT) != 0);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata)
{
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->wanted = event;
    w->callback = callback;
    w->userdata = userdata;
    w->read = new QSocketNotifier(fd, QSocketNotifier::Read);
    w->write = new QSocketNotifier(fd, QSocketNotifier::Write);
    QObject::connect(w->read, &QSocketNotifier::activated, w->read, [w] { fire(w, AVAHI_WATCH_IN); });
    QObject::connect(w->write, &QSocketNotifier::activated, w->write, [w] { fire(w, AVAHI_WATCH_OUT); });
    applyEvents(w);
    return w;
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent event)
{
    w->wanted = event;
    applyEvents(w);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w)
{
    return w->happened;
}

void watchFree(AvahiWatch* w)
{
    for (QSocketNotifier* n : {w->read, w->write}) {
        n->setEnabled(false);
        dispose(n);
    }
    delete w;
}

void arm(AvahiTimeout* t, const struct timeval* tv)
{
    if (!tv) {
        t->timer->stop();
        return;
    }
    struct timeval now {};
    gettimeofday(&now, nullptr);
    const std::int64_t ms = (std::int64_t(tv->tv_sec) - now.tv_sec) * 1000 + (std::int64_t(tv->tv_usec) - now.tv_usec + 999) / 1000;
    t->timer->start(std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 0, 24 * 3600 * 1000)));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    t->timer = new QTimer;
    t->timer->setSingleShot(true);
    t->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] {
        InCallback guard;
        t->callback(t, t->userdata);
    });
    arm(t, tv);
    return t;
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv)
{
    arm(t, tv);
}

void timeoutFree(AvahiTimeout* t)
{
    t->timer->stop();
    dispose(t->timer);
    delete t;
}

}  // namespace

AvahiQtPoll::AvahiQtPoll()
{
    m_api.userdata = this;
    m_api.watch_new = watchNew;
    m_api.watch_update = watchUpdate;
    m_api.watch_get_events = watchGetEvents;
    m_api.watch_free = watchFree;
    m_api.timeout_new = timeoutNew;
    m_api.timeout_update = timeoutUpdate;
    m_api.timeout_free = timeoutFree;
}

}  // namespace korvana
