/*
 * Receives the bridge's UDP datagrams for the tests and turns them into OSC messages that can be
 * compared. A receiver binds its socket on construction and hands out one datagram per call. Two
 * readers exist side by side: parseOsc relies on liblo and notes arguments that are not floats,
 * while readOscPacket checks the bytes itself, accepts only floats and also takes bundles with
 * their time tag. The remaining helpers convert that tag, find a free port and build datagrams to
 * send.
 */
#include "udpreceiver.h"

#include "connectors.h"
#include "oscaddress.h"

#include <lo/lo.h>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Floats are compared exactly, so a message holding a NaN is not even equal to itself.
bool OscMessage::operator==(const OscMessage &other) const
{
    return address == other.address && floats == other.floats && otherArguments == other.otherArguments;
}

void PrintTo(const OscMessage &message, std::ostream *os)
{
    *os << message.address;
    for (float f : message.floats)
        *os << ' ' << f;
    if (message.otherArguments)
        *os << " (and other arguments)";
}

// Copies the bytes rather than casting the pointer, which avoids trouble with alignment and
// aliasing. liblo has already put them in the host's byte order.
float floatArgument(const void *argument)
{
    float value;
    std::memcpy(&value, argument, sizeof value);
    return value;
}

std::optional<OscMessage> parseOsc(Datagram datagram)
{
    int result = 0;
    lo_message message = lo_message_deserialise(datagram.data(), datagram.size(), &result);
    if (!message)
        return std::nullopt;
    OscMessage parsed;
    // Points into the datagram, or is null when there is no valid path; the address is then left
    // empty.
    char *path = lo_get_path(datagram.data(), ssize_t(datagram.size()));
    parsed.address = path ? path : "";
    // liblo leaves out the leading comma, so types[i] describes argv[i].
    const std::string types = lo_message_get_types(message);
    lo_arg **argv = lo_message_get_argv(message);
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == LO_FLOAT)
            parsed.floats.push_back(floatArgument(argv[i]));
        else
            parsed.otherArguments = true;
    }
    // The arguments belong to the message, so they have to be copied before this.
    lo_message_free(message);
    return parsed;
}

namespace {

// Puts the first byte highest: 00 00 01 02 gives 258. The result has room for at most 8 bytes.
std::uint64_t bigEndian(const unsigned char *bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// An OSC string from at: its text, and at moved past its padding; false
// when it has no terminating zero or the padding runs past end.
bool readString(const unsigned char *&at, const unsigned char *end, std::string &text)
{
    const auto *zero = static_cast<const unsigned char *>(std::memchr(at, 0, std::size_t(end - at)));
    if (!zero)
        return false;
    text.assign(reinterpret_cast<const char *>(at), std::size_t(zero - at));
    // Text plus at least one zero, rounded up to a multiple of 4: 2 characters take 4 bytes, 4
    // characters take 8.
    const std::size_t padded = (text.size() / 4 + 1) * 4;
    if (std::size_t(end - at) < padded)
        return false;
    at += padded;
    return true;
}

// Reads a path, a type string and one float per type letter, and must end exactly at end. "/a"
// with ",f" and its value takes 4 + 4 + 4 = 12 bytes.
std::optional<OscMessage> readMessage(const unsigned char *at, const unsigned char *end)
{
    OscMessage message;
    std::string types;
    if (!readString(at, end, message.address) || message.address.front() != '/' || !readString(at, end, types)
        || types.front() != ',')
        return std::nullopt;
    for (char type : types.substr(1)) {
        // The length is tested before the four bytes are read, so a type string promising more
        // floats than there are is refused.
        if (type != 'f' || end - at < 4)
            return std::nullopt;
        const auto bits = std::uint32_t(bigEndian(at, 4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        message.floats.push_back(value);
        at += 4;
    }
    if (at != end)
        return std::nullopt;
    return message;
}

} // namespace

std::optional<OscPacket> readOscPacket(const Datagram &datagram)
{
    const unsigned char *at = datagram.data();
    const unsigned char *end = at + datagram.size();
    OscPacket received;
    if (datagram.size() % 4)
        return std::nullopt;
    // A bundle starts with 8 bytes of "#bundle" and its zero, then 8 of time tag. Anything shorter
    // than 16 is read as a message, and a cut-off bundle fails there because its path does not
    // start with a slash.
    if (datagram.size() < 16 || std::memcmp(at, "#bundle", 8) != 0) {
        const auto message = readMessage(at, end);
        if (!message)
            return std::nullopt;
        received.messages.push_back(*message);
        return received;
    }
    received.bundle = true;
    received.timeTag = bigEndian(at + 8, 8);
    // Each element is a 4-byte size and a message of that size. A bundle without elements is
    // returned with an empty list, so callers check for that themselves.
    for (at += 16; at < end;) {
        if (end - at < 4)
            return std::nullopt;
        const std::uint64_t size = bigEndian(at, 4);
        at += 4;
        // Compared with the bytes left before the pointer moves, so a wrong size cannot lead past
        // the datagram. A bundle inside a bundle is refused by readMessage.
        if (size == 0 || size % 4 || size > std::uint64_t(end - at))
            return std::nullopt;
        const auto message = readMessage(at, at + size);
        if (!message)
            return std::nullopt;
        received.messages.push_back(*message);
        at += size;
    }
    return received;
}

// The moment an OSC time tag stands for: seconds since 1900 in the upper
// half, 2^-32 s in the lower.
std::chrono::system_clock::time_point fromTimeTag(std::uint64_t tag)
{
    // 2208988800 is the number of seconds from 1900 to 1970.
    const std::int64_t sinceUnixEpoch = std::int64_t(tag >> 32) - 2208988800;
    // Scales the fraction to nanoseconds: 0x80000000 gives 500000000, half a second. The product
    // stays below 2^62, so 64 bits hold it.
    const auto nanoseconds = std::int64_t(((tag & 0xffffffffu) * 1000000000u) >> 32);
    return std::chrono::system_clock::time_point(std::chrono::seconds(sinceUnixEpoch)
                                                 + std::chrono::nanoseconds(nanoseconds));
}

UdpReceiver::UdpReceiver(int port, Family family, Scope scope)
{
    // Large enough for either family's address; length tells bind which part counts.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == Family::IPv6) {
        auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(static_cast<uint16_t>(port));
        address->sin6_addr = scope == Scope::Loopback ? in6addr_loopback : in6addr_any;
        length = sizeof *address;
    } else {
        auto *address = reinterpret_cast<sockaddr_in *>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(static_cast<uint16_t>(port));
        address->sin_addr.s_addr = htonl(scope == Scope::Loopback ? INADDR_LOOPBACK : INADDR_ANY);
        length = sizeof *address;
    }
    fd = ::socket(storage.ss_family, SOCK_DGRAM, 0);
    // A large buffer, so that a burst from a benchmark is not cut short.
    const int bufferSize = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    // Failure does not throw: bound stays false, and the tests ask isBound.
    bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) == 0;
    // Asks the system for the port actually bound, which is the only way to learn it when port 0
    // was requested.
    if (bound && ::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) == 0)
        boundPort = ntohs(family == Family::IPv6 ? reinterpret_cast<sockaddr_in6 *>(&storage)->sin6_port
                                                 : reinterpret_cast<sockaddr_in *>(&storage)->sin_port);
}

UdpReceiver::~UdpReceiver()
{
    if (fd >= 0)
        ::close(fd);
}

std::optional<Datagram> UdpReceiver::receive(int timeoutMs)
{
    pollfd waiting{fd, POLLIN, 0};
    // Covers both a timeout and an error of poll.
    if (::poll(&waiting, 1, timeoutMs) != 1)
        return std::nullopt;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0)
        return std::nullopt;
    // A datagram of no bytes gives an empty Datagram, which differs from nothing received.
    return Datagram(buffer.begin(), buffer.begin() + n);
}

// Returns what came before the message with this address, without that message. The timeout
// applies to each wait, not to the whole call, and when it runs out the messages collected are
// dropped.
std::optional<std::vector<OscMessage>> UdpReceiver::receiveUntil(const std::string &address, int timeoutMs)
{
    std::vector<OscMessage> messages;
    while (const auto datagram = receive(timeoutMs)) {
        const auto message = parseOsc(*datagram);
        if (message && message->address == address)
            return messages;
        messages.push_back(message.value_or(OscMessage{"<not OSC>", {}, true}));
    }
    return std::nullopt;
}

int unusedUdpPort()
{
    // The temporary receiver closes its socket on return, so nothing holds the port afterwards.
    return UdpReceiver().port();
}

std::vector<Datagram> soundDatagrams(int sensors, float value)
{
    std::vector<Datagram> datagrams;
    for (int s = 1; s <= sensors; ++s) {
        const std::string path = zintoboard::oscAddress(zintoboard::connectorName(s, "Sound"));
        lo_message message = lo_message_new();
        lo_message_add_float(message, value);
        std::size_t size = 0;
        // With no buffer given, liblo allocates one that the caller must free; its bytes are
        // copied into the list first.
        void *bytes = lo_message_serialise(message, path.c_str(), nullptr, &size);
        const auto *begin = static_cast<unsigned char *>(bytes);
        datagrams.emplace_back(begin, begin + size);
        std::free(bytes);
        lo_message_free(message);
    }
    return datagrams;
}
