// SPDX-License-Identifier: GPL-3.0-or-later
//
// DNS-SD through the Avahi daemon (its D-Bus client API), driven by the Qt event loop.
#include "bonjour/dns_sd.h"

#include "bonjour/avahi_qt_poll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>

#include <QByteArray>
#include <QMetaObject>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvana {
namespace {

QString errorText(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}

// Avahi calls back from inside its own functions (even from avahi_client_new, before the
// client pointer is returned); signals are therefore posted to the event loop and emitted from
// there, where a slot may cancel the emitter. A posted emission dies with its object and is
// skipped once the object is cancelled.
template <typename Self, typename F>
void post(Self* self, F&& emitSignal)
{
    QMetaObject::invokeMethod(
        self,
        [self, f = std::forward<F>(emitSignal)] {
            if (!self->cancelled())
                f();
        },
        Qt::QueuedConnection);
}

class AvahiAdvertisement final : public DnsSdAdvertisement {
public:
    AvahiAdvertisement(const QString& name, const QString& type, quint16 port)
        : m_name(name.toUtf8()), m_type(type.toUtf8()), m_port(port)
    {
    }

    ~AvahiAdvertisement() override
    {
        if (m_client)
            avahi_client_free(m_client);  // also withdraws the entry group
    }

    bool start(QString* error)
    {
        int code = 0;
        m_client = avahi_client_new(m_poll.api(), AvahiClientFlags(0), &AvahiAdvertisement::onClientState, this, &code);
        if (!m_client) {
            *error = errorText(code);
            return false;
        }
        if (avahi_client_get_state(m_client) == AVAHI_CLIENT_S_RUNNING) {
            if (const int r = addService(m_client); r < 0) {
                *error = errorText(r);
                return false;
            }
        }
        m_started = true;
        return true;
    }

    QString name() const override { return QString::fromUtf8(m_name); }

    void cancel() override
    {
        m_cancelled = true;
        if (m_client)
            avahi_client_free(m_client);
        m_client = nullptr;
        m_group = nullptr;
    }

    bool cancelled() const { return m_cancelled; }

private:
    static void onClientState(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiAdvertisement*>(userdata);
        if (!self->m_started)
            return;  // start() looks at the state itself once the client exists
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            if (!self->m_group || avahi_entry_group_is_empty(self->m_group)) {
                if (const int r = self->addService(client); r < 0)
                    self->fail(errorText(r));
            }
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The daemon is renaming its host; services are registered again once it runs.
            if (self->m_group)
                avahi_entry_group_reset(self->m_group);
            break;
        case AVAHI_CLIENT_FAILURE:
            self->fail(errorText(avahi_client_errno(client)));
            break;
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }

    static void onGroupState(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<AvahiAdvertisement*>(userdata);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            if (self->m_started) {
                const QString used = self->name();
                post(self, [self, used] { emit self->established(used); });
            }
            break;
        case AVAHI_ENTRY_GROUP_COLLISION: {
            // Someone else on the network has the name: move on to "Name #2", "Name #3", ...
            self->pickAlternativeName();
            const QString used = self->name();
            post(self, [self, used] { emit self->renamed(used); });
            avahi_entry_group_reset(group);
            if (const int r = self->addService(avahi_entry_group_get_client(group)); r < 0)
                self->fail(errorText(r));
            break;
        }
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->fail(errorText(avahi_client_errno(avahi_entry_group_get_client(group))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    int addService(AvahiClient* client)
    {
        if (!m_group) {
            m_group = avahi_entry_group_new(client, &AvahiAdvertisement::onGroupState, this);
            if (!m_group)
                return avahi_client_errno(client);
        }
        // A name this daemon already publishes for someone else is refused at once.
        for (int attempt = 0;; ++attempt) {
            const int r = avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                        AvahiPublishFlags(0), m_name.constData(), m_type.constData(),
                                                        nullptr, nullptr, m_port, static_cast<const char*>(nullptr));
            if (r == AVAHI_ERR_COLLISION && attempt < 100) {
                pickAlternativeName();
                continue;
            }
            if (r < 0)
                return r;
            break;
        }
        return avahi_entry_group_commit(m_group);
    }

    void pickAlternativeName()
    {
        char* next = avahi_alternative_service_name(m_name.constData());
        m_name = QByteArray(next);
        avahi_free(next);
    }

    void fail(const QString& description)
    {
        if (m_failed)
            return;
        m_failed = true;
        post(this, [this, description] { emit failed(description); });
    }

    AvahiQtPoll m_poll;  // declared first: outlives the client
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QByteArray m_name;
    QByteArray m_type;
    quint16 m_port = 0;
    bool m_started = false;
    bool m_failed = false;
    bool m_cancelled = false;
};

class AvahiBrowse final : public DnsSdBrowse {
public:
    explicit AvahiBrowse(const QString& type) : m_type(type.toUtf8()) {}

    ~AvahiBrowse() override
    {
        if (m_client)
            avahi_client_free(m_client);  // also frees the service browser
    }

    bool start(QString* error)
    {
        int code = 0;
        m_client = avahi_client_new(m_poll.api(), AvahiClientFlags(0), &AvahiBrowse::onClientState, this, &code);
        if (!m_client) {
            *error = errorText(code);
            return false;
        }
        m_browser = avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, m_type.constData(),
                                              nullptr, AvahiLookupFlags(0), &AvahiBrowse::onBrowse, this);
        if (!m_browser) {
            *error = errorText(avahi_client_errno(m_client));
            return false;
        }
        return true;
    }

    void cancel() override
    {
        m_cancelled = true;
        if (m_client)
            avahi_client_free(m_client);
        m_client = nullptr;
        m_browser = nullptr;
    }

    bool cancelled() const { return m_cancelled; }

    QStringList serviceNames() const override
    {
        QStringList names;
        for (const Entry& e : m_entries) {
            const QString name = QString::fromUtf8(e.name);
            if (!names.contains(name))
                names.append(name);
        }
        return names;
    }

private:
    // One service as the daemon reports it: the same name may be seen on several interfaces,
    // protocols or domains.
    struct Entry {
        AvahiIfIndex interface;
        AvahiProtocol protocol;
        QByteArray name;
        QByteArray domain;
        bool operator==(const Entry&) const = default;
    };

    static void onClientState(AvahiClient* client, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiBrowse*>(userdata);
        if (state == AVAHI_CLIENT_FAILURE)
            self->fail(errorText(avahi_client_errno(client)));
    }

    static void onBrowse(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char*, const char* domain,
                         AvahiLookupResultFlags, void* userdata)
    {
        auto* self = static_cast<AvahiBrowse*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
        case AVAHI_BROWSER_REMOVE: {
            const Entry entry{interface, protocol, QByteArray(name ? name : ""), QByteArray(domain ? domain : "")};
            auto it = std::find(self->m_entries.begin(), self->m_entries.end(), entry);
            if (event == AVAHI_BROWSER_NEW && it == self->m_entries.end())
                self->m_entries.push_back(entry);
            else if (event == AVAHI_BROWSER_REMOVE && it != self->m_entries.end())
                self->m_entries.erase(it);
            else
                break;
            const QStringList names = self->serviceNames();
            post(self, [self, names] { emit self->servicesChanged(names); });
            break;
        }
        case AVAHI_BROWSER_FAILURE:
            self->fail(errorText(avahi_client_errno(avahi_service_browser_get_client(browser))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    void fail(const QString& description)
    {
        if (m_failed)
            return;
        m_failed = true;
        post(this, [this, description] { emit failed(description); });
    }

    AvahiQtPoll m_poll;  // declared first: outlives the client
    AvahiClient* m_client = nullptr;
    AvahiServiceBrowser* m_browser = nullptr;
    QByteArray m_type;
    std::vector<Entry> m_entries;
    bool m_failed = false;
    bool m_cancelled = false;
};

}  // namespace

DnsSdAdvertisement::~DnsSdAdvertisement() = default;
DnsSdBrowse::~DnsSdBrowse() = default;

std::unique_ptr<DnsSdAdvertisement> DnsSdAdvertisement::create(const QString& name, const QString& type, quint16 port,
                                                               QString* error)
{
    auto ad = std::make_unique<AvahiAdvertisement>(name, type, port);
    if (!ad->start(error))
        return nullptr;
    return ad;
}

std::unique_ptr<DnsSdBrowse> DnsSdBrowse::create(const QString& type, QString* error)
{
    auto browse = std::make_unique<AvahiBrowse>(type);
    if (!browse->start(error))
        return nullptr;
    return browse;
}

}  // namespace korvana
