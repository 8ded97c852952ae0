/*
 * Checks how a HOST:PORT text is split into a Destination and written back. Good texts must
 * survive the round trip unchanged. Bad ones must give one exact message that quotes the text, and
 * must leave the caller's Destination as it was.
 */
#include "destination.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A text that parses, and the two parts it must give.
struct GoodCase
{
    const char *text;
    const char *host;
    int port;
};

void PrintTo(const GoodCase &c, std::ostream *os)
{
    *os << c.text;
}

class DestinationGood : public testing::TestWithParam<GoodCase>
{
};

// The host is kept without its brackets, so formatting has to put them back: "[::1]:9000" gives
// host "::1" and port 9000, and then the same text again.
TEST_P(DestinationGood, ParsesAndFormatsBack)
{
    const GoodCase &c = GetParam();
    zintoboard::Destination d;
    std::string error;
    // Ends the test on failure, as d then holds nothing worth comparing.
    ASSERT_TRUE(zintoboard::parseDestination(c.text, d, error)) << error;
    EXPECT_EQ(d.host, c.host);
    EXPECT_EQ(d.port, c.port);
    EXPECT_EQ(zintoboard::formatDestination(d), c.text);
}

// Ports 1 and 65535 are the ends of the range. "ff02::1%eth0" names its interface, while "fd00::2"
// and "ff05::1" are accepted without one because they are not link-local.
INSTANTIATE_TEST_SUITE_P(Forms, DestinationGood,
                         testing::Values(GoodCase{"127.0.0.1:9876", "127.0.0.1", 9876},
                                         GoodCase{"name.local:9000", "name.local", 9000},
                                         GoodCase{"[::1]:9000", "::1", 9000},
                                         GoodCase{"[ff02::1%eth0]:1", "ff02::1%eth0", 1},
                                         GoodCase{"[fd00::2]:9000", "fd00::2", 9000},
                                         GoodCase{"[ff05::1]:9000", "ff05::1", 9000},
                                         GoodCase{"239.0.0.1:65535", "239.0.0.1", 65535}));

// A text that must be refused, with its reason.
struct BadCase
{
    const char *text;
    const char *message; // the whole one-line message
};

// Quoted so that the empty text can be seen in the output.
void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class DestinationBad : public testing::TestWithParam<BadCase>
{
};

// A caller may pass a Destination already in use: a refused text must not change even one half of
// it.
TEST_P(DestinationBad, NamesTheTextAndLeavesTheResultAlone)
{
    const BadCase &c = GetParam();
    // Values that no case contains, so any write to d would show.
    zintoboard::Destination d{"kept", 7};
    std::string error;
    EXPECT_FALSE(zintoboard::parseDestination(c.text, d, error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(d.host, "kept");
    EXPECT_EQ(d.port, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DestinationBad,
    testing::Values(
        BadCase{"localhost", "destination \"localhost\": no port (expected HOST:PORT)"},
        BadCase{"", "destination \"\": no port (expected HOST:PORT)"},
        BadCase{":9000", "destination \":9000\": no host"},
        BadCase{"host:", "destination \"host:\": bad port \"\" (expected 1 to 65535)"},
        BadCase{"host:0", "destination \"host:0\": bad port \"0\" (expected 1 to 65535)"},
        BadCase{"host:65536", "destination \"host:65536\": bad port \"65536\" (expected 1 to 65535)"},
        BadCase{"host:99999999999", "destination \"host:99999999999\": bad port \"99999999999\" (expected 1 to 65535)"},
        BadCase{"host:-1", "destination \"host:-1\": bad port \"-1\" (expected 1 to 65535)"},
        BadCase{"host:90a", "destination \"host:90a\": bad port \"90a\" (expected 1 to 65535)"},
        BadCase{"my host:9000", "destination \"my host:9000\": bad host \"my host\""},
        BadCase{"::1:9000", "destination \"::1:9000\": put an IPv6 address in brackets, as in [::1]:9000"},
        BadCase{"[::1:9000", "destination \"[::1:9000\": missing \"]\" after the IPv6 address"},
        BadCase{"[::1]", "destination \"[::1]\": no port (expected [IPv6]:PORT)"},
        BadCase{"[::1]9000", "destination \"[::1]9000\": no port (expected [IPv6]:PORT)"},
        BadCase{"[]:9000", "destination \"[]:9000\": brackets are for IPv6 addresses only"},
        BadCase{"[1.2.3.4]:9000", "destination \"[1.2.3.4]:9000\": brackets are for IPv6 addresses only"},
        // Without an interface the datagrams fail at every send ("Invalid argument").
        BadCase{"[ff02::1]:9000", "destination \"[ff02::1]:9000\": a link-local address needs the interface to send on, "
                                  "as in [ff02::1%eth0]:9000"},
        BadCase{"[FE80::1]:9000", "destination \"[FE80::1]:9000\": a link-local address needs the interface to send on, "
                                  "as in [FE80::1%eth0]:9000"},
        BadCase{"[ff01::1]:9000", "destination \"[ff01::1]:9000\": a link-local address needs the interface to send on, "
                                  "as in [ff01::1%eth0]:9000"}));

} // namespace
