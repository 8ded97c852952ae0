#include "boardevents.h"
#include "hidreport.h"
#include "oscsender.h"
#include "reports.h"
#include "udpreceiver.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

namespace {

const std::string end = "/zinto/UART-end";

// Three messages and an end marker through a sender to the given destinations.
void sendSome(OscSender &sender)
{
    sender.send("/zinto/A0-Sound", {512});
    sender.send("/zinto/I2C-Accel", {0.5f, -1, 2});
    sender.send("/zinto/D2-Button", {1});
    sender.send(end, {});
}

const std::vector<OscMessage> someMessages = {
    {"/zinto/A0-Sound", {512}}, {"/zinto/I2C-Accel", {0.5f, -1, 2}}, {"/zinto/D2-Button", {1}}};

TEST(OscDestinations, EachGetsTheSameDatagramsInOrder)
{
    UdpReceiver first, second;
    ASSERT_TRUE(first.isBound() && second.isBound());
    OscSender sender({{"127.0.0.1", first.port()}, {"localhost", second.port()}});
    sender.open();

    sender.send("/zinto/A0-Sound", {512});
    const auto a = first.receive();
    const auto b = second.receive();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(std::string(a->begin(), a->end()), std::string("/zinto/A0-Sound\0,f\0\0\x44\0\0\0", 24));

    sendSome(sender);
    EXPECT_EQ(first.receiveUntil(end), someMessages);
    EXPECT_EQ(second.receiveUntil(end), someMessages);
    Counts counts;
    sender.addCounts(counts);
    EXPECT_EQ(counts.sendErrors, 0);
}

TEST(OscDestinations, IPv6InBrackets)
{
    UdpReceiver receiver(0, UdpReceiver::Family::IPv6);
    ASSERT_TRUE(receiver.isBound()) << "no IPv6 loopback here";
    zintoboard::Destination destination;
    std::string error;
    ASSERT_TRUE(zintoboard::parseDestination("[::1]:" + std::to_string(receiver.port()), destination, error)) << error;
    OscSender sender({destination});
    sender.open();
    sendSome(sender);
    EXPECT_EQ(receiver.receiveUntil(end), someMessages);
}

// A destination where nothing listens answers with "port unreachable"; it is
// counted and told once, calmly (not for every datagram), and the destination
// after it gets every message.
TEST(OscDestinations, RefusingDestinationDoesNotDisturbTheOthers)
{
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    OscSender sender({{"127.0.0.1", unusedUdpPort()}, {"127.0.0.1", receiver.port()}});
    std::vector<std::string> told;
    sender.onFailure = [&told](const std::string &message) { told.push_back(message); };
    sender.open();

    std::vector<OscMessage> expected;
    for (int i = 0; i < 50; ++i) {
        sender.send("/zinto/A0-Sound", {float(i)});
        expected.push_back({"/zinto/A0-Sound", {float(i)}});
    }
    sender.send(end, {});
    EXPECT_EQ(receiver.receiveUntil(end), expected);

    Counts counts;
    sender.addCounts(counts);
    EXPECT_GT(counts.sendErrors, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().rfind("nothing listens on 127.0.0.1:", 0), 0u) << told.front();
    EXPECT_NE(told.front().find(" yet"), std::string::npos) << told.front();
}

// A name that does not resolve is told once, and costs the others nothing.
TEST(OscDestinations, UnresolvableNameIsToldOnceAndTheOthersGetEverything)
{
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    OscSender sender({{"no-such-host.invalid", 9000}, {"127.0.0.1", receiver.port()}});
    std::vector<std::string> told;
    sender.onFailure = [&told](const std::string &message) { told.push_back(message); };
    sender.open();
    sendSome(sender);
    EXPECT_EQ(receiver.receiveUntil(end), someMessages);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().rfind("cannot resolve destination \"no-such-host.invalid:9000\": ", 0), 0u) << told.front();
}

zintoboard::Destination bundleDestination(const std::string &host, int port)
{
    zintoboard::Destination d{host, port};
    d.bundles = true;
    return d;
}

// A sensor announced as name with count channels, its messages' address.
std::string announce(ZintoOSC &bridge, int sensor, const std::string &name, int count)
{
    bridge.handle(boardevents::read(0, infoReport(std::uint8_t(sensor), name, std::string(std::size_t(count), 'f'))));
    return bridge.table().sensor(sensor).address;
}

// Through the pipeline: one report of three sensors leaves as one bundle to
// a bundle destination, time-tagged with when the report was read; a plain
// destination gets the same messages, one per datagram as ever.
TEST(OscBundles, OneReportIsOneBundleTaggedWithItsReadTime)
{
    UdpReceiver bundles, plain;
    ASSERT_TRUE(bundles.isBound() && plain.isBound());
    OscSender sender({bundleDestination("127.0.0.1", bundles.port()), {"127.0.0.1", plain.port()}});
    sender.open();
    ZintoOSC bridge({&sender});
    const std::string sound = announce(bridge, 1, "Sound", 1);
    const std::string accel = announce(bridge, 13, "Accel", 3);
    const std::string button = announce(bridge, 5, "Button", 1);
    // Sensor 0 marks the report's unused slots.
    const Report bytes = valueReport({{1, 0, 512}, {13, 0, 0.5f}, {13, 1, -1}, {13, 2, 2}, {5, 0, 1}, {0, 0, 0}});
    const auto before = std::chrono::system_clock::now();
    bridge.handle(boardevents::read(0, bytes));
    const auto after = std::chrono::system_clock::now();

    const std::vector<OscMessage> expected = {{sound, {512}}, {accel, {0.5f, -1, 2}}, {button, {1}}};
    const auto datagram = bundles.receive();
    ASSERT_TRUE(datagram);
    const auto received = readOscPacket(*datagram);
    ASSERT_TRUE(received) << "not OSC";
    EXPECT_TRUE(received->bundle);
    EXPECT_EQ(received->messages, expected);
    // The tag's resolution is a quarter of a nanosecond.
    const auto tagged = fromTimeTag(received->timeTag);
    EXPECT_GE(tagged, before - std::chrono::nanoseconds(1));
    EXPECT_LE(tagged, after);
    EXPECT_FALSE(bundles.receive(100)) << "one report, one bundle";

    for (const OscMessage &message : expected) {
        const auto one = plain.receive();
        ASSERT_TRUE(one);
        const auto read = readOscPacket(*one);
        ASSERT_TRUE(read && !read->bundle);
        EXPECT_EQ(read->messages, std::vector<OscMessage>{message});
    }
}

TEST(OscBundles, TimeTagsCountFrom1900InQuartersOfANanosecond)
{
    using std::chrono::system_clock;
    const struct
    {
        system_clock::time_point at;
        std::uint64_t tag;
    } cases[] = {
        {system_clock::time_point{}, std::uint64_t(2208988800) << 32},
        {system_clock::time_point{} + std::chrono::milliseconds(1500), (std::uint64_t(2208988801) << 32) | 0x80000000u},
        // 2026-01-01 00:00:00.25 UTC.
        {system_clock::time_point{} + std::chrono::seconds(1767225600) + std::chrono::milliseconds(250),
         (std::uint64_t(1767225600 + 2208988800u) << 32) | 0x40000000u},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OscSender::timeTag(c.at), c.tag);
}

TEST(OscBundles, SafeSizeByAddress)
{
    const struct
    {
        const char *address;
        std::size_t size;
    } cases[] = {{"10.1.2.3", 1472}, {"239.1.2.3", 1472}, {"127.0.0.1", 65507}, {"127.3.2.1", 65507},
                 {"2001:db8::1", 1452}, {"::1", 65488}};
    for (const auto &c : cases) {
        std::vector<SocketAddress> found;
        sockaddr_storage storage{};
        if (std::strchr(c.address, ':')) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            ASSERT_EQ(inet_pton(AF_INET6, c.address, &in6->sin6_addr), 1);
        } else {
            auto *in = reinterpret_cast<sockaddr_in *>(&storage);
            in->sin_family = AF_INET;
            ASSERT_EQ(inet_pton(AF_INET, c.address, &in->sin_addr), 1);
        }
        EXPECT_EQ(OscSender::safeDatagramSize(reinterpret_cast<sockaddr *>(&storage)), c.size) << c.address;
    }
}

// The bundles of one report to destination, each no larger than limit
// unless it holds one message that is larger alone, with the messages in
// order and each bundle as full as it can be: no two neighbours would fit in
// one datagram. Fails the test when they do not come.
std::vector<OscMessage> receiveBundles(UdpReceiver &receiver, std::size_t count, std::size_t limit,
                                       std::uint64_t &tag)
{
    // A bundle's own bytes: "#bundle", its time tag; each message adds its
    // size and itself.
    constexpr std::size_t bundleHeader = 16;
    std::vector<OscMessage> messages;
    std::set<std::uint64_t> tags;
    std::vector<std::size_t> sizes;
    while (messages.size() < count) {
        const auto datagram = receiver.receive();
        if (!datagram) {
            ADD_FAILURE() << "bundles missing after " << messages.size() << " messages";
            break;
        }
        const auto read = readOscPacket(*datagram);
        if (!read || !read->bundle) {
            ADD_FAILURE() << "not a bundle";
            break;
        }
        EXPECT_TRUE(datagram->size() <= limit || read->messages.size() == 1)
            << datagram->size() << " bytes in " << read->messages.size() << " messages";
        sizes.push_back(datagram->size());
        tags.insert(read->timeTag);
        messages.insert(messages.end(), read->messages.begin(), read->messages.end());
    }
    for (std::size_t i = 1; i < sizes.size(); ++i)
        EXPECT_GT(sizes[i - 1] + sizes[i] - bundleHeader, limit) << "bundles " << i - 1 << " and " << i
                                                                 << " would fit in one";
    EXPECT_EQ(tags.size(), 1u) << "every part of a report has the report's time";
    tag = tags.empty() ? 0 : *tags.begin();
    return messages;
}

// Sends the messages as one report in bundles to host and checks what comes.
void checkSplit(const std::string &host, std::size_t limit, const std::vector<OscMessage> &sent)
{
    // Bound to any address, so that the machine's own address reaches it.
    UdpReceiver receiver(0, UdpReceiver::Family::IPv4, UdpReceiver::Scope::AnyAddress);
    ASSERT_TRUE(receiver.isBound());
    OscSender sender({bundleDestination(host, receiver.port())});
    sender.open();
    for (const OscMessage &message : sent)
        sender.add(message.address, message.floats);
    const auto readAt = std::chrono::system_clock::now();
    sender.flush(readAt);
    std::uint64_t tag = 0;
    EXPECT_EQ(receiveBundles(receiver, sent.size(), limit, tag), sent);
    EXPECT_EQ(tag, OscSender::timeTag(readAt));
    Counts counts;
    sender.addCounts(counts);
    EXPECT_EQ(counts.sendErrors, 0);
}

// Nine-channel messages of sixteen connectors, count of them.
std::vector<OscMessage> imuMessages(int count)
{
    std::vector<OscMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.push_back({"/zinto/I2C" + std::to_string(i % 16 + 1) + "-IMU9DOF", std::vector<float>(9, float(i))});
    return messages;
}

// A report's messages that would pass the safe size go in several bundles,
// each as full as it can be, the messages in order: the loopback's limit.
TEST(OscBundles, SplitWhereOneWouldPassTheLoopbacksSafeSize)
{
    checkSplit("127.0.0.1", 65507, imuMessages(1200));
}

// The Ethernet limit, through an address of this machine's own that is not
// the loopback's; a message larger than it goes alone in its bundle.
TEST(OscBundles, SplitWhereOneWouldPassTheEthernetSafeSize)
{
    std::string host;
    ifaddrs *interfaces = nullptr;
    if (::getifaddrs(&interfaces) == 0) {
        for (const ifaddrs *i = interfaces; i && host.empty(); i = i->ifa_next)
            if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET
                && OscSender::safeDatagramSize(i->ifa_addr) == 1472) {
                char text[INET_ADDRSTRLEN];
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(i->ifa_addr)->sin_addr, text, sizeof text);
                host = text;
            }
        ::freeifaddrs(interfaces);
    }
    if (host.empty())
        GTEST_SKIP() << "no address other than the loopback here: the 1,472-byte limit is not sent through";
    std::vector<OscMessage> sent = imuMessages(16 * 3);
    sent.insert(sent.begin() + 20, {"/zinto/UART-GPS", std::vector<float>(400, 1.5f)});
    checkSplit(host, 1472, sent);
}

// Reports of ten messages to two plain destinations, one of which refuses:
// the other gets every datagram in order; every error counted belongs to
// the refusing one; its refusal is told once, and so is a receiver that
// starts there later.
TEST(OscDestinations, BatchedReportsArriveInOrderBesideARefusingDestination)
{
    UdpReceiver receiver;
    ASSERT_TRUE(receiver.isBound());
    const int refusing = unusedUdpPort();
    OscSender sender({{"127.0.0.1", refusing}, {"127.0.0.1", receiver.port()}});
    std::vector<std::string> told;
    sender.onFailure = [&told](const std::string &message) { told.push_back(message); };
    sender.open();

    constexpr int reports = 100, perReport = 10;
    std::vector<OscMessage> expected;
    for (int r = 0; r < reports; ++r) {
        for (int m = 0; m < perReport; ++m) {
            const std::string address = "/zinto/A" + std::to_string(m);
            sender.add(address, {float(r)});
            expected.push_back({address, {float(r)}});
        }
        sender.flush(std::chrono::system_clock::now());
    }
    sender.send(end, {});
    EXPECT_EQ(receiver.receiveUntil(end), expected);
    Counts counts;
    sender.addCounts(counts);
    EXPECT_GT(counts.sendErrors, 0);
    EXPECT_LE(counts.sendErrors, reports * perReport + 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().rfind("nothing listens on 127.0.0.1:" + std::to_string(refusing) + " yet", 0), 0u)
        << told.front();

    // A receiver starts there: said within about a second of reports.
    UdpReceiver late(refusing);
    ASSERT_TRUE(late.isBound());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (told.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        sender.send("/zinto/A0", {1});
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), "a receiver listens on 127.0.0.1:" + std::to_string(refusing) + " now");
    EXPECT_TRUE(late.receive());
}

} // namespace
