#include "oscsender.h"

#include "sensortable.h"

#include <lo/lo.h>

#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using zintoboard::Destination;
using zintoboard::formatDestination;

namespace {

// How often a failing destination's name is looked up again, and how often
// a name whose addresses all refuse is tried address by address again.
constexpr auto retryInterval = std::chrono::seconds(1);
// A destination that worked this long without a failure has recovered: its
// next failure is told again.
constexpr auto recoveredAfter = std::chrono::seconds(10);
constexpr auto startLookupWait = std::chrono::seconds(1);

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

// The refusal a datagram just sent caused, if it came already: on the
// loopback it does before send() returns.
bool refusedAlready(int fd)
{
    int pending = 0;
    socklen_t length = sizeof pending;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &length) == 0 && pending == ECONNREFUSED;
}

} // namespace

OscSender::OscSender(std::vector<Destination> destinations, int ttl)
    : ttl(ttl)
{
    for (Destination &d : destinations) {
        Target target;
        target.destination = std::move(d);
        target.unusable = "cannot send to " + formatDestination(target.destination) + ": its name is still being looked up";
        targets.push_back(std::move(target));
    }
}

OscSender::~OscSender()
{
    for (Target &target : targets)
        if (target.fd >= 0)
            ::close(target.fd);
}

void OscSender::open()
{
    const auto now = Clock::now();
    for (std::size_t i = 0; i < targets.size(); ++i)
        ask(i, now);
    resolver.waitAnswered(startLookupWait);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        pickUpAnswer(i);
        if (targets[i].fd < 0)
            tell(targets[i], targets[i].unusable);
    }
}

void OscSender::ask(std::size_t index, Clock::time_point now)
{
    Target &target = targets[index];
    if (target.waiting || now - target.asked < retryInterval)
        return;
    target.asked = now;
    target.waiting = true;
    resolver.request(index, target.destination.host, target.destination.port);
}

void OscSender::pickUpAnswer(std::size_t index)
{
    Target &target = targets[index];
    NameResolver::Answer answer;
    if (!resolver.take(index, answer))
        return;
    target.waiting = false;
    if (!answer.error.empty()) {
        // A socket to the old address stays: it may still work.
        if (target.fd < 0)
            target.unusable =
                "cannot resolve destination \"" + formatDestination(target.destination) + "\": " + answer.error;
        return;
    }
    // The same addresses: the one in use stays, it is the one that works.
    if (answer.addresses == target.addresses && target.fd >= 0)
        return;
    target.addresses = std::move(answer.addresses);
    target.current = 0;
    connect(target);
}

bool OscSender::connect(Target &target)
{
    if (target.fd >= 0)
        ::close(target.fd);
    target.fd = -1;
    target.proven = false;
    // From the current address on, the first one that has a route.
    for (std::size_t tried = 0; tried < target.addresses.size(); ++tried) {
        const SocketAddress &address = target.addresses[target.current];
        const sockaddr *socketAddress = reinterpret_cast<const sockaddr *>(&address.storage);
        const int fd = ::socket(address.family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        bool ok = fd >= 0;
        if (ok && ttl >= 0 && isMulticast(socketAddress))
            ok = setTtl(fd, address.family, ttl);
        // Connected, so that the kernel reports a refusing receiver to this
        // destination's socket alone.
        if (ok)
            ok = ::connect(fd, socketAddress, address.length) == 0;
        if (ok) {
            target.fd = fd;
            return true;
        }
        target.unusable = "cannot send to " + formatDestination(target.destination) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        target.current = (target.current + 1) % target.addresses.size();
    }
    return false;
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
    if (buffer.size() < size)
        buffer.resize(size);
    lo_message_serialise(message, address.c_str(), buffer.data(), &size);
    lo_message_free(message);
    for (std::size_t i = 0; i < targets.size(); ++i)
        sendTo(i, buffer.data(), size);
}

bool OscSender::sendThrough(Target &target, const unsigned char *data, std::size_t size, Clock::time_point &now)
{
    // Each address is tried at most once per datagram.
    for (std::size_t tried = 0; target.fd >= 0 && tried < target.addresses.size(); ++tried) {
        if (::send(target.fd, data, size, MSG_NOSIGNAL) == ssize_t(size)) {
            if (target.proven || target.addresses.size() < 2 || !refusedAlready(target.fd)) {
                target.proven = true;
                return true;
            }
            errno = ECONNREFUSED;
        }
        if (errno != ECONNREFUSED || target.addresses.size() < 2)
            return false;
        // Every address refused a moment ago: no new round for each datagram.
        if (now == Clock::time_point{})
            now = Clock::now();
        if (now - target.allRefused < retryInterval)
            return false;
        const int reason = errno;
        target.current = (target.current + 1) % target.addresses.size();
        if (!connect(target))
            return false;
        if (tried + 1 == target.addresses.size())
            target.allRefused = now;
        errno = reason;
    }
    return false;
}

void OscSender::sendTo(std::size_t index, const unsigned char *data, std::size_t size)
{
    Target &target = targets[index];
    if (target.waiting)
        pickUpAnswer(index);
    // The clock is read only where needed: a healthy send needs none.
    Clock::time_point now{};
    if (sendThrough(target, data, size, now)) {
        if (!target.told.empty()) {
            now = Clock::now();
            if (now - target.failedAt >= recoveredAfter)
                target.told.clear();
        }
        return;
    }
    const int reason = errno;
    ++errors;
    if (now == Clock::time_point{})
        now = Clock::now();
    target.failedAt = now;
    tell(target, target.fd >= 0 ? "cannot send to " + formatDestination(target.destination) + ": " + std::strerror(reason)
                                : target.unusable);
    // The name may point elsewhere now (a changed address, a network that
    // came up); ask again, on the resolver's thread.
    ask(index, now);
}

void OscSender::tell(Target &target, const std::string &message)
{
    if (message == target.told)
        return;
    target.told = message;
    if (onFailure)
        onFailure(message);
}

void OscSender::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    send(sensor.address, values);
}

void OscSender::addCounts(Counts &counts) const
{
    counts.sendErrors += errors;
}
