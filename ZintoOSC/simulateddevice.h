#pragma once

#include "hiddevice.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A board that exists only in the bridge: the chosen modules (connector
// label, catalogue display name) produce reports at rateHz. Null, with error
// set, for an unknown label or module.
std::unique_ptr<HidDevice> makeSimulatedDevice(const std::vector<std::pair<std::string, std::string>> &selection,
                                               int rateHz, std::string &error);
