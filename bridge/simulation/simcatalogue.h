#pragma once

#include "simboard.h"

#include <string>
#include <utility>
#include <vector>

// The module catalogue for the simulated board: turns a selection of
// connector labels ("A0" to "A3", "D2" to "D8", "I2C1" to "I2C4", "UART")
// and catalogue display names (any case) into the board's connectors, with
// the short name, channel letters and driver that the catalogue gives each
// module. A module named "No Device" leaves its connector unused.
// On failure returns false and sets error to one line naming the fault: an
// unknown label or module, a label given twice, or a module of another kind
// than its connector (a window never offers it there).
bool simulatedConnectors(const std::vector<std::pair<std::string, std::string>> &selection,
                         std::vector<SimulatedConnector> &connectors, std::string &error);
