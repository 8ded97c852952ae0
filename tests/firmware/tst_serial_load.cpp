// The selection that loads the GPS's serial buffer most (a silent ranger on
// every digital connector, every other connector used), generated as the
// window would, on the host with rough ATmega32U4 call costs, while the GPS
// sends without a pause at 9600 baud.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "arduino_host.h"
#include "report_decoding.h"

void setup();
void loop();

namespace {

TEST(SerialLoad, SilentRangersLoseNoGpsByteAndHoldNoPassForMoreThanOneEcho)
{
    arduino_host::reset();
    arduino_host::setCosts(arduino_host::atmega32u4Costs());
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x2B, 0x1F});
    arduino_host::setI2cRegisters(0x68, 0x3B, std::vector<uint8_t>(14, 0));
    arduino_host::setI2cRegisters(0x0C, 0x03, std::vector<uint8_t>(6, 0));
    setup();

    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const int sentences = 60;  // about 9 s of bytes back to back
    for (int i = 0; i < sentences; i++) {
        arduino_host::streamSerial1(rmc + gga);
    }
    arduino_host::runFor(10000, loop);

    EXPECT_EQ(arduino_host::serial1Lost(), 0ul);
    int positions = 0;
    for (const ValueRecord &record : valueRecords()) {
        positions += record.sensor == 16 && record.valueID == 1 && record.value == 4807.038f;
    }
    EXPECT_EQ(positions, sentences);

    // A0 leaves before each wait for an echo: its reports are at most one
    // pass with a wait apart (before, several waits piled up in one pass).
    uint64_t last = 0, longest = 0;
    for (const arduino_host::Report &report : arduino_host::reports()) {
        if (report.payload[0] == 0 && report.payload[1] == 1) {
            longest = std::max(longest, last ? report.micros - last : 0);
            last = report.micros;
        }
    }
    EXPECT_LE(longest, 32000u);
}

}  // namespace
