/*
 * Splits a destination's text into host and port and joins them again. parseDestination takes the
 * bracketed and the plain form apart on separate paths, then puts both through the same host and
 * port checks. It writes to out only when all of them have passed.
 */
#include "destination.h"

#include <cctype>

namespace zintoboard {

namespace {

bool parsePort(const std::string &digits, int &port)
{
    // At most five digits, so the value cannot overflow before the range check.
    if (digits.empty() || digits.size() > 5)
        return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

bool hasSpaceOrControl(const std::string &s)
{
    // As unsigned char, bytes from 0x80 on lie above the space, so a host name in UTF-8 passes.
    for (unsigned char c : s) {
        if (c <= ' ' || c == 0x7f)
            return true;
    }
    return false;
}

// Whether an IPv6 address reaches only one link (fe80::/10, or a multicast
// group of interface- or link-local scope, ff01:: and ff02::), so that a
// datagram to it needs an interface to leave by ("%eth0" after it).
bool isLinkScoped(const std::string &address)
{
    // Reads the address's first group, up to four hex digits, as a number: "fe80::1" gives 0xfe80.
    // "::1" has no digit there and counts as not link-scoped.
    unsigned first = 0;
    std::size_t i = 0;
    for (; i < address.size() && i < 4 && std::isxdigit(static_cast<unsigned char>(address[i])); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(address[i]));
        first = first * 16 + unsigned(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    if (i == 0 || i >= address.size() || address[i] != ':')
        return false;
    const unsigned scope = first & 0x000f;
    // The mask 0xffc0 compares the top ten bits, so fe80 to febf match. For multicast the last
    // digit is the scope and the one before it is ignored: ff02 and ff12 match, ff05 does not.
    return (first & 0xffc0) == 0xfe80 || ((first & 0xff00) == 0xff00 && (scope == 1 || scope == 2));
}

} // namespace

bool parseDestination(const std::string &text, Destination &out, std::string &error)
{
    const std::string quoted = "destination \"" + text + "\"";
    std::string host;
    std::string portText;

    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) {
            error = quoted + ": missing \"]\" after the IPv6 address";
            return false;
        }
        // In "[::1]:9000" close is 4: the host is the 3 characters from 1 on, and the port starts
        // at close + 2, which is 6.
        host = text.substr(1, close - 1);
        if (close + 1 >= text.size() || text[close + 1] != ':') {
            error = quoted + ": no port (expected [IPv6]:PORT)";
            return false;
        }
        portText = text.substr(close + 2);
        if (host.find(':') == std::string::npos) {
            error = quoted + ": brackets are for IPv6 addresses only";
            return false;
        }
        if (host.find('%') == std::string::npos && isLinkScoped(host)) {
            error = quoted + ": a link-local address needs the interface to send on, as in [" + host + "%eth0]:"
                    + portText;
            return false;
        }
    } else {
        // Splits at the last colon, so "::1:9000" leaves "::1" as the host and the check below can
        // ask for brackets.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) {
            error = quoted + ": no port (expected HOST:PORT)";
            return false;
        }
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
        if (host.find(':') != std::string::npos) {
            error = quoted + ": put an IPv6 address in brackets, as in [::1]:9000";
            return false;
        }
    }

    if (host.empty()) {
        error = quoted + ": no host";
        return false;
    }
    if (hasSpaceOrControl(host) || host.find_first_of("[]") != std::string::npos) {
        error = quoted + ": bad host \"" + host + "\"";
        return false;
    }
    int port = 0;
    if (!parsePort(portText, port)) {
        error = quoted + ": bad port \"" + portText + "\" (expected 1 to 65535)";
        return false;
    }
    // bundles is left as the caller set it.
    out.host = host;
    out.port = port;
    return true;
}

std::string formatDestination(const Destination &d)
{
    const std::string port = std::to_string(d.port);
    if (d.host.find(':') != std::string::npos)
        return "[" + d.host + "]:" + port;
    return d.host + ":" + port;
}

} // namespace zintoboard
