#pragma once

#include <string>

namespace zintoboard {

// The OSC address space, in one place: every address a value travels under
// is made here, by the bridge that sends and by the receivers and the
// window that listen.

// What all of one board's addresses start with: "/zinto", or
// "/zinto/<board>" for a named board (empty: no name). The board name gets
// the connector names' replacement of bytes that do not belong in an
// address.
std::string oscRoot(const std::string &board = std::string());

// The address of a sensor's values: the root, "/" and its connector name
// ("/zinto/A0-Sound"; "/zinto/left/A0-Sound" for the board "left").
std::string oscAddress(const std::string &connectorName, const std::string &board = std::string());

} // namespace zintoboard
