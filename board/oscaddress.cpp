/*
 * Builds the OSC paths: oscAddress appends the connector name, taken as given, to whatever oscRoot
 * returns.
 */
#include "oscaddress.h"

#include "connectors.h"

namespace zintoboard {

std::string oscRoot(const std::string &board)
{
    return board.empty() ? std::string("/zinto") : "/zinto/" + oscSafeName(board);
}

std::string oscAddress(const std::string &connectorName, const std::string &board)
{
    return oscRoot(board) + "/" + connectorName;
}

} // namespace zintoboard
