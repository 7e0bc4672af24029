// SPDX-License-Identifier: GPL-3.0-or-later
//
// AvahiQtPoll: lets the Avahi client library run inside the Qt event loop of the calling thread.
// Avahi asks its main-loop adapter for file-descriptor watches and absolute-time timeouts; this
// adapter answers with QSocketNotifiers and single-shot QTimers, so every Avahi callback (and so
// every DNS-SD event we report) arrives on that thread, between other Qt events.
//
//   korvana::AvahiQtPoll poll;                       // must outlive the client
//   int error = 0;
//   AvahiClient* client = avahi_client_new(poll.api(), AvahiClientFlags(0), onState, this, &error);
//   ...
//   avahi_client_free(client);                       // frees its watches and timeouts
#pragma once

#include <avahi-common/watch.h>

namespace korvana {

class AvahiQtPoll {
public:
    AvahiQtPoll();
    AvahiQtPoll(const AvahiQtPoll&) = delete;
    AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;
    ~AvahiQtPoll() = default;

    const AvahiPoll* api() const { return &m_api; }

private:
    AvahiPoll m_api{};
};

}  // namespace korvana
