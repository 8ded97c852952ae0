#include "zeroconfannouncer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>
#include <avahi-common/timeval.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <utility>

namespace {

const char serviceType[] = "_oscjson._tcp";
// Without a system bus the client cannot even wait for the daemon, and a
// client that lost it is dead: a new one is tried this often.
const unsigned retrySeconds = 2;
// A daemon that restarts is back within this: it is said to be missing only
// when it stays away longer.
const unsigned graceSeconds = 3;
const char noDaemon[] = "no Avahi daemon runs: the OSCQuery server is announced on the network once one does";

// The loopback interface's index; AVAHI_IF_UNSPEC where there is none.
int loopbackIndex()
{
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0)
        return AVAHI_IF_UNSPEC;
    int index = AVAHI_IF_UNSPEC;
    for (const ifaddrs *a = all; a && index == AVAHI_IF_UNSPEC; a = a->ifa_next)
        if (a->ifa_flags & IFF_LOOPBACK)
            index = static_cast<int>(if_nametoindex(a->ifa_name));
    freeifaddrs(all);
    return index ? index : AVAHI_IF_UNSPEC;
}

} // namespace

struct ZeroconfAnnouncer::Callbacks
{
    static void client(AvahiClient *c, AvahiClientState state, void *data)
    {
        auto *self = static_cast<ZeroconfAnnouncer *>(data);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            self->at(self->absentNotice, std::nullopt);
            self->announce(c);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's name is being (re)registered: the service follows
            // once the daemon runs again.
            if (self->group)
                avahi_entry_group_reset(self->group);
            break;
        case AVAHI_CLIENT_CONNECTING:
            // Created without a daemon, or the daemon went away: the client
            // waits for one, and the group died with the old daemon.
            self->dropGroup();
            self->at(self->absentNotice, graceSeconds);
            break;
        case AVAHI_CLIENT_FAILURE:
            // The daemon or the system bus went away: a new client after a
            // while, outside this callback of the old one, tells what it finds.
            self->at(self->retry, retrySeconds);
            break;
        }
    }

    static void group(AvahiEntryGroup *g, AvahiEntryGroupState state, void *data)
    {
        auto *self = static_cast<ZeroconfAnnouncer *>(data);
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            self->told.clear();
            break;
        case AVAHI_ENTRY_GROUP_COLLISION: {
            // Another service on the network has the name: take Avahi's next.
            char *next = avahi_alternative_service_name(self->serviceName.c_str());
            self->serviceName = next;
            avahi_free(next);
            avahi_entry_group_reset(g);
            self->announce(avahi_entry_group_get_client(g));
            break;
        }
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->tell(std::string("zeroconf announcement failed: ")
                       + avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    static void retry(AvahiTimeout *, void *data)
    {
        static_cast<ZeroconfAnnouncer *>(data)->connect();
    }

    static void stillAbsent(AvahiTimeout *, void *data)
    {
        static_cast<ZeroconfAnnouncer *>(data)->tell(noDaemon);
    }
};

ZeroconfAnnouncer::ZeroconfAnnouncer(std::string name, std::uint16_t port, bool thisComputerOnly, Report onFailure)
    : serviceName(std::move(name))
    , port(port)
    , interfaceIndex(thisComputerOnly ? loopbackIndex() : AVAHI_IF_UNSPEC)
    , onFailure(std::move(onFailure))
{
    poll = avahi_threaded_poll_new();
    if (!poll) {
        tell("zeroconf announcement failed: out of memory");
        return;
    }
    const AvahiPoll *api = avahi_threaded_poll_get(poll);
    retry = api->timeout_new(api, nullptr, Callbacks::retry, this);
    absentNotice = api->timeout_new(api, nullptr, Callbacks::stillAbsent, this);
    connect();
    if (avahi_threaded_poll_start(poll) < 0)
        tell("zeroconf announcement failed: cannot start its thread");
}

ZeroconfAnnouncer::~ZeroconfAnnouncer()
{
    if (!poll)
        return;
    avahi_threaded_poll_stop(poll);
    dropGroup();
    if (client)
        avahi_client_free(client);
    // Frees the timeouts with it.
    avahi_threaded_poll_free(poll);
}

// On the constructing thread before Avahi's starts, then on Avahi's.
void ZeroconfAnnouncer::connect()
{
    dropGroup();
    if (client)
        avahi_client_free(client);
    int error = 0;
    // NO_FAIL: without a daemon the client waits for one (CONNECTING) and
    // follows it when it restarts. The callback may run before this returns.
    client = avahi_client_new(avahi_threaded_poll_get(poll), AVAHI_CLIENT_NO_FAIL, Callbacks::client, this, &error);
    if (!client) {
        // Without a system bus Avahi says its daemon is not running, which
        // is as true: either way there is none to announce through.
        tell(error == AVAHI_ERR_NO_DAEMON ? std::string(noDaemon)
                                          : std::string("zeroconf announcement failed (") + avahi_strerror(error)
                                                + "); trying again");
        at(retry, retrySeconds);
    }
}

void ZeroconfAnnouncer::at(AvahiTimeout *timeout, std::optional<unsigned> seconds)
{
    timeval when;
    if (seconds)
        avahi_elapse_time(&when, *seconds * 1000, 0);
    avahi_threaded_poll_get(poll)->timeout_update(timeout, seconds ? &when : nullptr);
}

void ZeroconfAnnouncer::announce(AvahiClient *c)
{
    if (!group)
        group = avahi_entry_group_new(c, Callbacks::group, this);
    if (!group) {
        tell(std::string("zeroconf announcement failed: ") + avahi_strerror(avahi_client_errno(c)));
        return;
    }
    if (!avahi_entry_group_is_empty(group))
        return;
    for (;;) {
        int result = avahi_entry_group_add_service(group, interfaceIndex, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                         serviceName.c_str(), serviceType, nullptr, nullptr, port,
                                                         nullptr);
        if (result != AVAHI_ERR_COLLISION) {
            if (result < 0 || (result = avahi_entry_group_commit(group)) < 0)
                tell(std::string("zeroconf announcement failed: ") + avahi_strerror(result));
            return;
        }
        // A service of this computer has the name already.
        char *next = avahi_alternative_service_name(serviceName.c_str());
        serviceName = next;
        avahi_free(next);
    }
}

void ZeroconfAnnouncer::dropGroup()
{
    if (group)
        avahi_entry_group_free(group);
    group = nullptr;
}

void ZeroconfAnnouncer::tell(const std::string &message)
{
    if (message == told)
        return;
    told = message;
    if (onFailure)
        onFailure(message);
}
