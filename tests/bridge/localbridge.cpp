/*
 * Opens the sender on construction, so sendEnd() needs no setup of its own.
 */
#include "localbridge.h"

const std::string endMarker = "/zinto/UART-end";

LocalBridge::LocalBridge(int port)
    : sender({{"127.0.0.1", port}})
{
    sender.open();
}

void LocalBridge::sendEnd()
{
    sender.send(endMarker, {});
}
