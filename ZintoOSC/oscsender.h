#pragma once

#include "destination.h"
#include "sink.h"

#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

// The OSC sink: each message is encoded once by liblo and sent as one UDP
// datagram (never a bundle) to every destination in order. Each destination
// has a connected, non-blocking socket of its own, so one that fails (no
// route, refused, full) costs the others nothing: its failures are counted,
// told (each kind once, again after ten seconds of it), and the destination
// is resolved again, at most once a second.
class OscSender : public Sink
{
public:
    // ttl applies to multicast destinations; below 0 keeps the system's (1).
    explicit OscSender(std::vector<Destination> destinations, int ttl = -1);
    ~OscSender() override;
    OscSender(const OscSender &) = delete;
    OscSender &operator=(const OscSender &) = delete;

    // Resolves every destination and makes its socket. False, with a
    // one-line error naming it, for the first one that does not resolve. A
    // destination without a route now is no reason to stop: it is told and
    // tried again at its first messages.
    bool open(std::string &error);

    // One message with one float argument per value, values[0] first.
    void send(const std::string &address, const std::vector<float> &values);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void addCounts(Counts &counts) const override;

    // A destination's failure, one line.
    std::function<void(const std::string &)> onFailure;

private:
    struct Target
    {
        Destination destination;
        int fd = -1;
        Clock::time_point resolved;
        std::string unusable; // why there is no socket
        std::string told;
        Clock::time_point toldAt;
    };

    // False, with error, when the name does not resolve; a socket that
    // cannot be connected leaves the target without one and says why.
    bool connect(Target &target, std::string &error);
    void sendTo(Target &target, const unsigned char *data, std::size_t size);

    std::vector<Target> targets;
    int ttl;
    long errors = 0;
    std::vector<unsigned char> buffer;
};
