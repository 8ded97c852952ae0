#include "oscsender.h"

#include <lo/lo.h>

OscSender::OscSender(int port)
    : port(std::to_string(port))
{
}

OscSender::~OscSender()
{
    discardDestination();
}

void OscSender::send(const std::string &address, const std::vector<float> &values)
{
    // A numeric IPv4 host: a name such as "localhost" may resolve to ::1,
    // which a receiver bound to IPv4 never sees.
    if (!destination)
        destination = lo_address_new_with_proto(LO_UDP, "127.0.0.1", port.c_str());
    if (!destination)
        return;

    lo_message message = lo_message_new();
    if (!message)
        return;
    for (float value : values)
        lo_message_add_float(message, value);
    // lo_send_message sends the message alone, so the datagram is exactly the
    // encoded message; it reports failures in its result, without printing.
    const int sent = lo_send_message(destination, address.c_str(), message);
    lo_message_free(message);
    if (sent < 0)
        discardDestination();
}

void OscSender::discardDestination()
{
    if (destination)
        lo_address_free(destination);
    destination = nullptr;
}
