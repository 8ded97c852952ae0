#pragma once

#include "usbids.h"

#include <array>

namespace zintoboard {

// Passes of the sketch's loop per second that the firmware offers; the
// first is the default.
constexpr std::array<int, 4> sampleRates{100, 200, 500, 1000};
constexpr int defaultSampleRate = sampleRates[0];

// Where the bridge sends when told nothing else, and where the receivers
// listen by default.
constexpr const char *defaultHost = "127.0.0.1";
constexpr int defaultPort = 9876;

} // namespace zintoboard
