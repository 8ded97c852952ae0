#pragma once

#include <lo/lo_types.h>

#include <string>
#include <vector>

// Sends OSC messages as single UDP datagrams (never bundles) to 127.0.0.1 on
// one port, through liblo. Nothing is printed and nothing is thrown: a
// message that cannot be sent is dropped.
class OscSender
{
public:
    explicit OscSender(int port);
    ~OscSender();
    OscSender(const OscSender &) = delete;
    OscSender &operator=(const OscSender &) = delete;

    // One message with one float argument per value, values[0] first.
    void send(const std::string &address, const std::vector<float> &values);

private:
    void discardDestination();

    std::string port;
    // Created with the first message and kept; replaced only after an error.
    lo_address destination = nullptr;
};
