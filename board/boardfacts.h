#pragma once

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

// The board's USB IDs: the Leonardo's product under both makers' vendor
// IDs, and the product ID its boot loader shows during an upload.
constexpr unsigned short usbProduct = 0x8036;
constexpr unsigned short usbBootloaderProduct = 0x0036;
constexpr std::array<unsigned short, 2> usbVendors{0x2341, 0x2A03};

} // namespace zintoboard
