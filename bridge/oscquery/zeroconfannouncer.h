#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct AvahiClient;
struct AvahiEntryGroup;
struct AvahiThreadedPoll;
struct AvahiTimeout;

// Announces the OSCQuery server as "_oscjson._tcp" on its port through the
// Avahi daemon, on a thread of Avahi's own, so that discovery-aware hosts
// find the bridge without being told a port.
//
// The announcement follows the daemon: none at start (or no system bus),
// one that starts later, restarts or loses its host name, and another
// service with the same name (then Avahi's alternative, "NAME #2", is
// taken). Each failure is told once through onFailure, on Avahi's thread,
// until the service is announced again; a daemon missing for a few seconds
// only (a restart) is not told. The bridge goes on meanwhile.
class ZeroconfAnnouncer
{
public:
    using Report = std::function<void(const std::string &message)>;

    // thisComputerOnly: the server listens on the loopback only, so the
    // service is announced there alone; a host elsewhere that found it
    // could not connect.
    ZeroconfAnnouncer(std::string name, std::uint16_t port, bool thisComputerOnly, Report onFailure);
    ~ZeroconfAnnouncer();
    ZeroconfAnnouncer(const ZeroconfAnnouncer &) = delete;
    ZeroconfAnnouncer &operator=(const ZeroconfAnnouncer &) = delete;

private:
    // Avahi's callbacks, typed by its headers, which this one keeps out.
    struct Callbacks;
    friend struct Callbacks;

    void connect();
    // Arms timeout to fire once in seconds; nullopt disarms it.
    void at(AvahiTimeout *timeout, std::optional<unsigned> seconds);
    void announce(AvahiClient *client);
    void dropGroup();
    void tell(const std::string &message);

    std::string serviceName;
    const std::uint16_t port;
    const int interfaceIndex;
    const Report onFailure;
    std::string told; // the failure told last; empty once announced

    AvahiThreadedPoll *poll = nullptr;
    AvahiClient *client = nullptr;
    AvahiEntryGroup *group = nullptr;
    AvahiTimeout *retry = nullptr;        // a new client
    AvahiTimeout *absentNotice = nullptr; // the daemon said missing
};
