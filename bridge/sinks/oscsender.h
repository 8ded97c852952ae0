#pragma once

#include "destination.h"
#include "nameresolver.h"
#include "sink.h"

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

// The OSC sink: each message is encoded once by liblo and sent as one UDP
// datagram (never a bundle) to every destination in order. Each destination
// has a connected, non-blocking socket of its own, so one that fails (no
// route, refused, full, a name that does not resolve) costs the others
// nothing: its failures are counted, told once until it works again, and its
// name is looked up again, at most once a second, on the resolver's thread.
// A name with several addresses ("localhost": ::1 and 127.0.0.1) is tried
// address by address: one that refuses (port unreachable) hands the datagram
// to the next, and the one that takes it is kept.
class OscSender : public Sink
{
public:
    // ttl applies to multicast destinations; below 0 keeps the system's (1).
    explicit OscSender(std::vector<zintoboard::Destination> destinations, int ttl = -1);
    ~OscSender() override;
    OscSender(const OscSender &) = delete;
    OscSender &operator=(const OscSender &) = delete;

    // Resolves every destination and makes its socket, waiting at most a
    // second for slow names (they are picked up when their answer comes).
    // A name that does not resolve or a destination without a route is no
    // reason to stop: it is told and tried again.
    void open();

    // One message with one float argument per value, values[0] first.
    void send(const std::string &address, const std::vector<float> &values);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void addCounts(Counts &counts) const override;

    // A destination's failure, one line.
    std::function<void(const std::string &)> onFailure;

private:
    struct Target
    {
        zintoboard::Destination destination;
        std::vector<SocketAddress> addresses;
        std::size_t current = 0; // the address in use
        int fd = -1;
        // Whether the address in use has taken a datagram without refusing.
        bool proven = false;
        bool waiting = false; // for the resolver's answer
        Clock::time_point asked;
        Clock::time_point allRefused;
        Clock::time_point failedAt;
        std::string unusable; // why there is no socket
        std::string told;
    };

    void ask(std::size_t index, Clock::time_point now);
    void pickUpAnswer(std::size_t index);
    // A socket for the target's current address; false (and why in
    // unusable) when there is none.
    bool connect(Target &target);
    // Sends through the current address, going on to the next ones while
    // they refuse; false when none took it (errno says why). Reads the
    // clock into now (if still unset) only when it needs it.
    bool sendThrough(Target &target, const unsigned char *data, std::size_t size, Clock::time_point &now);
    void sendTo(std::size_t index, const unsigned char *data, std::size_t size);
    void tell(Target &target, const std::string &message);

    NameResolver resolver;
    std::vector<Target> targets;
    int ttl;
    long errors = 0;
    std::vector<unsigned char> buffer;
};
