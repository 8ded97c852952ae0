/*
 * Starts the bridge on a fixed port and stays in the reader loop on the main thread.
 */
#include "hiddevice.h"
#include "zintoosc.h"

#include <iostream>

int main(int, char **)
{
    constexpr int port = 9876;
    static_assert(port >= 1024 && port <= 65535, "port not in range");

    std::cout << "Sending OSC messages to port " << port << " on local host." << std::endl;
    ZintoOSC bridge(port);
    bridge.startHidOsc(makeHidDevice());
    return 0;
}
