/*
 * Sends each OSC message to a list of UDP destinations, each with its own socket. open() resolves
 * them all before the first message; after that, a failed send is what leads to resolving a
 * destination again. A target without a socket has fd -1 and keeps the reason as text, which
 * sendTo() reports in place of the system's error.
 */
#include "oscsender.h"

#include "sensortable.h"

#include <lo/lo.h>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr auto resolveInterval = std::chrono::seconds(1);
// A refusing receiver fails every other datagram; telling each would flood
// the log.
constexpr auto tellInterval = std::chrono::seconds(10);

// The address is in network byte order, while IN_MULTICAST expects host order.
bool isMulticast(const sockaddr *address)
{
    if (address->sa_family == AF_INET)
        return IN_MULTICAST(ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr));
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_MULTICAST(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    return false;
}

bool setTtl(int fd, int family, int ttl)
{
    if (family == AF_INET6)
        return ::setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &ttl, sizeof ttl) == 0;
    return ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0;
}

} // namespace

OscSender::OscSender(std::vector<Destination> destinations, int ttl)
    : ttl(ttl)
{
    for (Destination &d : destinations)
        targets.push_back({std::move(d), -1, {}, {}, {}, {}});
}

OscSender::~OscSender()
{
    for (Target &target : targets)
        if (target.fd >= 0)
            ::close(target.fd);
}

// Sockets made before a failing destination stay in their targets; the destructor closes them.
bool OscSender::open(std::string &error)
{
    for (Target &target : targets)
        if (!connect(target, error))
            return false;
    return true;
}

bool OscSender::connect(Target &target, std::string &error)
{
    // Stamped before the lookup, so failed lookups count towards the once-a-second limit too.
    target.resolved = Clock::now();
    const std::string name = formatDestination(target.destination);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    const std::string port = std::to_string(target.destination.port);
    const int status = ::getaddrinfo(target.destination.host.c_str(), port.c_str(), &hints, &found);
    if (status != 0) {
        error = "cannot resolve destination \"" + name + "\": " + ::gai_strerror(status);
        return false;
    }
    // Only the first address found is tried. The old socket is still open here and is replaced
    // further down; a failed lookup above leaves it in use.
    const int fd = ::socket(found->ai_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0;
    if (ok && ttl >= 0 && isMulticast(found->ai_addr))
        ok = setTtl(fd, found->ai_family, ttl);
    // Connected, so that the kernel reports a refusing receiver to this
    // destination's socket alone.
    if (ok)
        ok = ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    // Saved now, because the cleanup calls that follow may change errno.
    const int reason = errno;
    ::freeaddrinfo(found);
    if (target.fd >= 0)
        ::close(target.fd);
    target.fd = -1;
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        target.unusable = std::strerror(reason);
        // Still true: the name did resolve, and sendTo() will tell why there is no socket and try
        // again later.
        return true;
    }
    target.fd = fd;
    return true;
}

void OscSender::send(const std::string &address, const std::vector<float> &values)
{
    lo_message message = lo_message_new();
    if (!message)
        return;
    for (float value : values)
        lo_message_add_float(message, value);
    // Encoded once for all destinations; the datagram is exactly the message.
    std::size_t size = lo_message_length(message, address.c_str());
    // The buffer only grows and is kept between calls, so size, not buffer.size(), is the
    // message's length.
    if (buffer.size() < size)
        buffer.resize(size);
    lo_message_serialise(message, address.c_str(), buffer.data(), &size);
    lo_message_free(message);
    for (Target &target : targets)
        sendTo(target, buffer.data(), size);
}

// A message that fails here is counted and not sent again, even when the reconnect below succeeds.
void OscSender::sendTo(Target &target, const unsigned char *data, std::size_t size)
{
    if (target.fd >= 0 && ::send(target.fd, data, size, MSG_NOSIGNAL) == ssize_t(size))
        return;
    ++errors;
    const auto now = Clock::now();
    const std::string message = "cannot send to " + formatDestination(target.destination) + ": "
                                + (target.fd >= 0 ? std::strerror(errno) : target.unusable);
    // A new text is told at once, the same one only after the interval: equal failures at 0, 4 and
    // 10 seconds are told at 0 and 10, yet all three are counted.
    if (message != target.told || now - target.toldAt >= tellInterval) {
        target.told = message;
        target.toldAt = now;
        if (onFailure)
            onFailure(message);
    }
    // The name may point elsewhere now (a changed address, a network that
    // came up); ask again, but not for every message.
    if (now - target.resolved >= resolveInterval) {
        std::string error;
        if (!connect(target, error) && onFailure)
            onFailure(error);
    }
}

void OscSender::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    send(sensor.address, values);
}

void OscSender::addCounts(Counts &counts) const
{
    counts.sendErrors += errors;
}
