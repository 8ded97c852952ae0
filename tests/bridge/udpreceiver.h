#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using Datagram = std::vector<unsigned char>;

// An OSC message as liblo's parser reads it.
struct OscMessage
{
    std::string address;
    std::vector<float> floats;
    // Set when an argument is not a float.
    bool otherArguments = false;

    bool operator==(const OscMessage &other) const;
};

void PrintTo(const OscMessage &message, std::ostream *os);

// A float argument as liblo hands it over: liblo's arguments are only
// four-byte aligned, so they are copied rather than read through lo_arg.
float floatArgument(const void *argument);

// Parses one datagram with liblo; nullopt when liblo refuses it.
std::optional<OscMessage> parseOsc(Datagram datagram);

// A UDP socket bound to 127.0.0.1 (or ::1), or to every address of the
// machine, on the given port or (0) a free one.
class UdpReceiver
{
public:
    enum class Family { IPv4, IPv6 };
    enum class Scope { Loopback, AnyAddress };
    explicit UdpReceiver(int port = 0, Family family = Family::IPv4, Scope scope = Scope::Loopback);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver &) = delete;
    UdpReceiver &operator=(const UdpReceiver &) = delete;

    bool isBound() const { return bound; }
    int port() const { return boundPort; }

    // The next datagram, or nullopt after timeoutMs without one.
    std::optional<Datagram> receive(int timeoutMs = 2000);
    // The parsed messages before the first one with the given address;
    // nullopt when that one does not arrive.
    std::optional<std::vector<OscMessage>> receiveUntil(const std::string &address, int timeoutMs = 2000);

private:
    int fd = -1;
    Datagram buffer = Datagram(65536);
    bool bound = false;
    int boundPort = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
int unusedUdpPort();
