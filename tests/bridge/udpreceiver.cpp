#include "udpreceiver.h"

#include <lo/lo.h>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    char *path = lo_get_path(datagram.data(), ssize_t(datagram.size()));
    parsed.address = path ? path : "";
    const std::string types = lo_message_get_types(message);
    lo_arg **argv = lo_message_get_argv(message);
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == LO_FLOAT)
            parsed.floats.push_back(floatArgument(argv[i]));
        else
            parsed.otherArguments = true;
    }
    lo_message_free(message);
    return parsed;
}

UdpReceiver::UdpReceiver(int port, Family family, Scope scope)
{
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
    bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) == 0;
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
    if (::poll(&waiting, 1, timeoutMs) != 1)
        return std::nullopt;
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0)
        return std::nullopt;
    return Datagram(buffer.begin(), buffer.begin() + n);
}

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
    return UdpReceiver().port();
}
