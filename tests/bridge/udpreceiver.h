#pragma once

#include <chrono>
#include <cstdint>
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
// What the bridge sends for one report of `sensors` one-channel "Sound"
// modules on the first connectors, each carrying value: one message a
// datagram, as liblo encodes it; for benchmarks that send the same bytes
// without the bridge.
std::vector<Datagram> soundDatagrams(int sensors, float value);

std::optional<OscMessage> parseOsc(Datagram datagram);

// What a receiver makes of a datagram, read by the OSC 1.0 rules without
// the sender's library: a message (address, type tags, big-endian floats,
// each part padded to four bytes), or a bundle ("#bundle", an eight-byte
// time tag, then elements of a four-byte size and that many bytes of a
// message). Floats are the only arguments read.
struct OscPacket
{
    bool bundle = false;
    std::uint64_t timeTag = 0;
    std::vector<OscMessage> messages;
};

// Nullopt for anything else.
std::optional<OscPacket> readOscPacket(const Datagram &datagram);

// The moment an OSC time tag stands for: seconds since 1900 in the upper
// half, 2^-32 s in the lower.
std::chrono::system_clock::time_point fromTimeTag(std::uint64_t tag);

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
