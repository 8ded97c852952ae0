#include "oscsender.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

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
// counted and told once (not for every datagram), and the destination after it gets every message.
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
    EXPECT_EQ(told.front().rfind("cannot send to 127.0.0.1:", 0), 0u) << told.front();
    EXPECT_NE(told.front().find("Connection refused"), std::string::npos) << told.front();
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

} // namespace
