#pragma once

#include <string>

namespace zintoboard {

// Where the bridge sends its OSC messages: a host (name, IPv4 address or IPv6
// address without brackets) and a UDP port. Names are resolved by the sender.
struct Destination
{
    std::string host;
    int port = 0;
    // Receives each report's messages together in OSC bundles rather than
    // one message per datagram; not part of the text form.
    bool bundles = false;
};

// Reads "HOST:PORT", "[IPv6]:PORT" ("127.0.0.1:9000", "name.local:9000",
// "[::1]:9000"); the port is 1 to 65535. On failure returns false, leaves out
// alone and sets error to a one-line message naming the text.
bool parseDestination(const std::string &text, Destination &out, std::string &error);

// The text parseDestination reads back: "[::1]:9000" for an IPv6 host.
std::string formatDestination(const Destination &d);

} // namespace zintoboard
