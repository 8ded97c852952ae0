#pragma once

#include "destination.h"
#include "nameresolver.h"
#include "sink.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The OSC sink. Each message is encoded once by liblo; a report's messages
// are gathered and leave together when the report is done (or at the next
// tick, for values that come between reports). A destination receives them
// one message per datagram, or, when it takes bundles, as OSC bundles time-
// tagged with the report's read time, as few as fit a safe datagram size
// (safeDatagramSize). All of a report's datagrams to one destination go in
// one sendmmsg() call.
//
// Each destination has a connected, non-blocking socket of its own, so one
// that fails (no route, refused, full, a name that does not resolve) costs
// the others nothing: its failures are counted per datagram, told once until
// it works again, and its name is looked up again, at most once a second, on
// the resolver's thread. A name with several addresses ("localhost": ::1 and
// 127.0.0.1) is tried address by address: one that refuses (port
// unreachable) hands the datagram to the next, and the one that takes it is
// kept.
class OscSender : public Sink
{
public:
    using SystemClock = std::chrono::system_clock;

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

    // Gathers one message with one float argument per value, values[0]
    // first, for the next flush.
    void add(const std::string &address, const std::vector<float> &values);
    // Sends what was gathered; bundles carry readAt as their time tag.
    void flush(SystemClock::time_point readAt);
    // One message at once: add, then flush with the present time.
    void send(const std::string &address, const std::vector<float> &values);

    void sensorValues(const Sensor &sensor, const std::vector<float> &values) override;
    void reportDone(SystemClock::time_point readAt) override;
    void tick(Clock::time_point now, const Counts &counts) override;
    void addCounts(Counts &counts) const override;

    // The largest datagram sent to this address as one bundle: what fits an
    // Ethernet frame (1,500 bytes) without fragments (1,472 for IPv4, 1,452
    // for IPv6); on the loopback, the largest its 65,536-byte frames carry
    // whole (65,507 for IPv4, 65,488 for IPv6).
    static std::size_t safeDatagramSize(const sockaddr *address);
    // OSC's time tag for a moment: seconds since 1900 in the upper 32 bits,
    // fractions of 2^-32 s in the lower.
    static std::uint64_t timeTag(SystemClock::time_point at);

    // A destination's failure, or its recovery, one line.
    std::function<void(const std::string &)> onFailure;

private:
    struct Target
    {
        zintoboard::Destination destination;
        std::vector<SocketAddress> addresses;
        std::size_t current = 0; // the address in use
        int fd = -1;
        // safeDatagramSize of the address in use; while there is none, the
        // smallest, which sets how many datagrams fail.
        std::size_t datagramLimit = 1452;
        bool loopback = false;
        // Whether the address in use has taken a datagram without refusing.
        bool proven = false;
        bool waiting = false; // for the resolver's answer
        Clock::time_point asked;
        Clock::time_point allRefused;
        Clock::time_point failedAt;
        std::string unusable; // why there is no socket
        std::string told;
        bool toldRefused = false; // told is that nothing listens there
    };

    // The datagrams of one flush for one kind of destination, as sendmmsg
    // takes them.
    struct Batch
    {
        std::size_t limit = 0; // bundles: the size they were split by
        bool ready = false;    // built for the messages gathered now
        std::vector<unsigned char> bytes;
        std::vector<std::size_t> ends;
        std::vector<iovec> pieces;
        std::vector<mmsghdr> headers;
    };

    void ask(std::size_t index, Clock::time_point now);
    void pickUpAnswer(std::size_t index);
    // A socket for the target's current address; false (and why in
    // unusable) when there is none.
    bool connect(Target &target);
    // The gathered messages, one per datagram or bundled by limit.
    Batch &plainBatch();
    Batch &bundleBatch(std::size_t limit, SystemClock::time_point readAt);
    static void frame(Batch &batch);
    // Sends count datagrams from headers on, through the current address;
    // how many went out, or -1 (errno says why) when the first did not.
    int attempt(Target &target, mmsghdr *headers, unsigned count);
    // After a refused datagram: the target's next address, when it has one
    // not yet tried for this datagram (tried counts them) and the addresses
    // have not all refused a moment ago.
    bool nextAddress(Target &target, std::size_t &tried, Clock::time_point &now);
    void sendTo(std::size_t index, Batch &batch);
    void failed(std::size_t index, int reason, Clock::time_point &now);
    void worked(Target &target, Clock::time_point &now);
    void tell(Target &target, const std::string &message);

    NameResolver resolver;
    std::vector<Target> targets;
    int ttl;
    long errors = 0;
    // The gathered messages, back to back (each a multiple of four bytes).
    std::vector<unsigned char> gathered;
    std::vector<std::size_t> messageEnds;
    Batch plain;
    std::vector<Batch> bundled; // one per datagram limit in use
};
