#include "oscsender.h"

#include "oscmessage.h"
#include "sensortable.h"

#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

using zintoboard::Destination;
using zintoboard::formatDestination;

namespace {

// How often a failing destination's name is looked up again, and how often
// a name whose addresses all refuse is tried address by address again.
constexpr auto retryInterval = std::chrono::seconds(1);
// A destination that worked this long without a failure has recovered: its
// next failure is told again.
constexpr auto recoveredAfter = std::chrono::seconds(10);
// A loopback destination that refused nothing this long listens now.
constexpr auto listeningAfter = std::chrono::seconds(1);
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

bool isLoopback(const sockaddr *address)
{
    if (address->sa_family == AF_INET)
        return ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr) >> 24 == IN_LOOPBACKNET;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6 *>(address)->sin6_addr);
    return false;
}

void appendBigEndian(std::vector<unsigned char> &bytes, std::uint64_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// A bundle starts with "#bundle" and its time tag; each element is its
// size as a 32-bit integer, then the message.
constexpr char bundleMark[8] = "#bundle";
constexpr std::size_t bundleHeaderSize = sizeof bundleMark + 8;
constexpr std::size_t elementSizeField = 4;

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
            target.datagramLimit = safeDatagramSize(socketAddress);
            target.loopback = isLoopback(socketAddress);
            return true;
        }
        target.unusable = "cannot send to " + formatDestination(target.destination) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        target.current = (target.current + 1) % target.addresses.size();
    }
    return false;
}

std::size_t OscSender::safeDatagramSize(const sockaddr *address)
{
    // Less the IP header (20 bytes, 40 for IPv6) and the UDP header (8).
    const bool ipv6 = address->sa_family == AF_INET6;
    if (!isLoopback(address))
        return ipv6 ? 1500 - 40 - 8 : 1500 - 20 - 8;
    // The loopback's frames hold 65,536 bytes; an IPv4 datagram, its header
    // included, at most 65,535.
    return ipv6 ? 65536 - 40 - 8 : 65535 - 20 - 8;
}

std::uint64_t OscSender::timeTag(SystemClock::time_point at)
{
    // 1900 to 1970: 70 years, 17 of them leap years. The seconds wrap in
    // 2036, as OSC's (and NTP's) do.
    constexpr std::uint64_t unixEpoch = 2208988800u;
    const auto sinceEpoch = at.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
    const std::uint64_t fraction = (std::uint64_t(nanoseconds) << 32) / 1000000000u;
    return (std::uint64_t(seconds.count()) + unixEpoch) << 32 | fraction;
}

void OscSender::add(const std::string &address, const std::vector<float> &values)
{
    // Encoded once for all destinations.
    const std::size_t start = gathered.size();
    appendOscMessage(gathered, address, values);
    if (gathered.size() > start)
        messageEnds.push_back(gathered.size());
}

void OscSender::send(const std::string &address, const std::vector<float> &values)
{
    add(address, values);
    flush(SystemClock::now());
}

void OscSender::flush(SystemClock::time_point readAt)
{
    if (messageEnds.empty())
        return;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Target &target = targets[i];
        if (target.waiting)
            pickUpAnswer(i);
        sendTo(i, target.destination.bundles ? bundleBatch(target.datagramLimit, readAt) : plainBatch());
    }
    gathered.clear();
    messageEnds.clear();
    plain.ready = false;
    for (Batch &batch : bundled)
        batch.ready = false;
}

OscSender::Batch &OscSender::plainBatch()
{
    if (plain.ready)
        return plain;
    // The datagrams are the messages as they lie.
    plain.pieces.clear();
    std::size_t from = 0;
    for (std::size_t end : messageEnds) {
        plain.pieces.push_back({gathered.data() + from, end - from});
        from = end;
    }
    frame(plain);
    return plain;
}

OscSender::Batch &OscSender::bundleBatch(std::size_t limit, SystemClock::time_point readAt)
{
    auto batch = std::find_if(bundled.begin(), bundled.end(), [limit](const Batch &b) { return b.limit == limit; });
    if (batch == bundled.end()) {
        bundled.emplace_back();
        batch = std::prev(bundled.end());
        batch->limit = limit;
    }
    if (batch->ready)
        return *batch;
    std::vector<unsigned char> &bytes = batch->bytes;
    bytes.clear();
    batch->ends.clear();
    const std::uint64_t tag = timeTag(readAt);
    // A new bundle where the next element would pass the limit; a message
    // larger than the limit on its own still goes, alone in its bundle.
    std::size_t bundleStart = 0;
    std::size_t from = 0;
    for (std::size_t end : messageEnds) {
        const std::size_t element = elementSizeField + end - from;
        const std::size_t bundleSize = bytes.size() - bundleStart;
        if (bytes.empty() || (bundleSize > bundleHeaderSize && bundleSize + element > limit)) {
            if (!bytes.empty())
                batch->ends.push_back(bytes.size());
            bundleStart = bytes.size();
            bytes.insert(bytes.end(), std::begin(bundleMark), std::end(bundleMark));
            appendBigEndian(bytes, tag, 8);
        }
        appendBigEndian(bytes, end - from, 4);
        bytes.insert(bytes.end(), gathered.begin() + std::ptrdiff_t(from), gathered.begin() + std::ptrdiff_t(end));
        from = end;
    }
    batch->ends.push_back(bytes.size());
    batch->pieces.clear();
    std::size_t start = 0;
    for (std::size_t end : batch->ends) {
        batch->pieces.push_back({bytes.data() + start, end - start});
        start = end;
    }
    frame(*batch);
    return *batch;
}

void OscSender::frame(Batch &batch)
{
    batch.headers.assign(batch.pieces.size(), mmsghdr{});
    for (std::size_t i = 0; i < batch.pieces.size(); ++i) {
        batch.headers[i].msg_hdr.msg_iov = &batch.pieces[i];
        batch.headers[i].msg_hdr.msg_iovlen = 1;
    }
    batch.ready = true;
}

int OscSender::attempt(Target &target, mmsghdr *headers, unsigned count)
{
    if (target.proven) {
        // Linux takes at most this many a call; more would look like a
        // failure below.
        constexpr unsigned mostPerCall = 1024;
        count = std::min(count, mostPerCall);
        const int sent = ::sendmmsg(target.fd, headers, count, MSG_NOSIGNAL);
        // sendmmsg does not say why a datagram after the first failed (a
        // refusal the kernel had for this socket is then lost): the rest go
        // one at a time, so that each failure is counted and told.
        if (sent >= 0 && unsigned(sent) < count)
            target.proven = false;
        return sent;
    }
    if (::sendmsg(target.fd, &headers->msg_hdr, MSG_NOSIGNAL) < 0)
        return -1;
    // On the loopback a refusal comes back before sendmsg returns.
    if (refusedAlready(target.fd)) {
        errno = ECONNREFUSED;
        return -1;
    }
    target.proven = true;
    return 1;
}

bool OscSender::nextAddress(Target &target, std::size_t &tried, Clock::time_point &now)
{
    if (errno != ECONNREFUSED || target.addresses.size() < 2)
        return false;
    if (now == Clock::time_point{})
        now = Clock::now();
    // Every address refused a moment ago: no new round for each datagram.
    if (now - target.allRefused < retryInterval)
        return false;
    const int reason = errno;
    target.current = (target.current + 1) % target.addresses.size();
    const bool connected = connect(target);
    if (++tried == target.addresses.size())
        target.allRefused = now;
    errno = reason;
    return connected && tried < target.addresses.size();
}

void OscSender::sendTo(std::size_t index, Batch &batch)
{
    Target &target = targets[index];
    // The clock is read only where needed: a healthy send needs none.
    Clock::time_point now{};
    const unsigned count = unsigned(batch.headers.size());
    unsigned done = 0;
    std::size_t tried = 0; // addresses tried for the datagram at done
    bool anySent = false;
    while (done < count) {
        const int sent = target.fd >= 0 ? attempt(target, batch.headers.data() + done, count - done) : -1;
        if (sent > 0) {
            done += unsigned(sent);
            tried = 0;
            anySent = true;
            continue;
        }
        if (target.fd >= 0 && nextAddress(target, tried, now))
            continue;
        failed(index, errno, now);
        ++done;
        tried = 0;
    }
    if (anySent)
        worked(target, now);
}

void OscSender::failed(std::size_t index, int reason, Clock::time_point &now)
{
    Target &target = targets[index];
    ++errors;
    target.proven = false;
    if (now == Clock::time_point{})
        now = Clock::now();
    target.failedAt = now;
    const std::string where = formatDestination(target.destination);
    const bool refused = target.fd >= 0 && reason == ECONNREFUSED;
    // Nothing listening is the usual state before the receiving program
    // starts, not a fault of the bridge's.
    tell(target, refused              ? "nothing listens on " + where + " yet; sending on, the refused datagrams counted"
                 : target.fd >= 0 ? "cannot send to " + where + ": " + std::strerror(reason)
                                  : target.unusable);
    target.toldRefused = refused;
    // The name may point elsewhere now (a changed address, a network that
    // came up); ask again, on the resolver's thread.
    ask(index, now);
}

void OscSender::worked(Target &target, Clock::time_point &now)
{
    if (target.told.empty())
        return;
    if (now == Clock::time_point{})
        now = Clock::now();
    const auto quiet = now - target.failedAt;
    bool recovered = quiet >= recoveredAfter;
    // On the loopback a refusal comes back at once, unless the kernel's
    // limit on such answers (a thousand a second for the machine) drops it:
    // a second without one, and none pending now, shows a receiver.
    if (!recovered && target.toldRefused && target.loopback && quiet >= listeningAfter) {
        if (refusedAlready(target.fd)) {
            // The last datagram was refused after all.
            ++errors;
            target.proven = false;
            target.failedAt = now;
            return;
        }
        recovered = true;
    }
    if (!recovered)
        return;
    if (target.toldRefused && onFailure)
        onFailure("a receiver listens on " + formatDestination(target.destination) + " now");
    target.told.clear();
    target.toldRefused = false;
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
    add(sensor.address, values);
}

void OscSender::reportDone(SystemClock::time_point readAt)
{
    flush(readAt);
}

void OscSender::tick(Clock::time_point, const Counts &)
{
    // Values that came without a report (due heartbeats) leave now.
    if (!messageEnds.empty())
        flush(SystemClock::now());
}

void OscSender::addCounts(Counts &counts) const
{
    counts.sendErrors += errors;
}
