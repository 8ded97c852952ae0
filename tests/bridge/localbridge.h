#pragma once

#include "oscsender.h"
#include "zintoosc.h"

#include <string>
#include <vector>

// The bridge as the program builds it without options, sending to
// 127.0.0.1 on the given port.
struct LocalBridge
{
    explicit LocalBridge(int port = 9876);

    // A last message "/zinto/UART-end": everything a receiver gets before it
    // was sent earlier.
    void sendEnd();

    OscSender sender;
    ZintoOSC bridge{{&sender}};
};

extern const std::string endMarker;
