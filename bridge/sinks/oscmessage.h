#pragma once

#include <string>
#include <vector>

// Appends one OSC message to bytes, encoded by liblo: the address and one
// float argument per value, values[0] first. Every way a value leaves the
// bridge as OSC (UDP datagrams and bundles, the OSCQuery WebSocket) takes
// its bytes from here, so that a receiver sees the same message on each.
void appendOscMessage(std::vector<unsigned char> &bytes, const std::string &address, const std::vector<float> &values);
