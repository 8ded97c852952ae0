// A board with sensors on every connector, running a generated sketch on the
// host for a few simulated seconds. Writes every HID report it sent to the
// file given as the only argument: one report a line, its bytes in
// hexadecimal, report ID first (what the bridge reads from the board).
//
// The sensors and what the drivers make of them (tst_e2e.cpp expects these):
//   A0..A3 (pins 18..21)  analogRead 111, 222, 333, 444
//   D2..D8 (pins 2..8)    level 1 on even pins, 0 on odd ones; an echo pulse
//                         of 58 * (pin + 6) us, that is pin + 6 cm
//                         (D4: 580 us, 10 cm)
//   accelerometer 0x4C    bytes 0x15 0x2B 0x1F: 21, -21, 31 counts =
//                         1, -1, 1.476190 g
//   IMU 0x68 from 0x3B    acceleration 2048 -4096 6144 = 1 -2 3 g,
//                         rotation 16384 -8192 4096 = 1000 -500 250 deg/s
//   magnetometer 0x0C     4096 -2048 1024 = 1200 -600 300 uT
//   Serial1               a $GPGGA and a $GPRMC sentence every 100 ms:
//                         123519 (time), 4807.038 (latitude), 1131 (longitude)
#include "arduino_host.h"

#include <cstdio>
#include <fstream>
#include <iostream>

void setup();
void loop();

namespace {

const unsigned long runMillis = 3000;
const unsigned long gpsInterval = 100;

void scriptSensors()
{
    const int analog[] = {111, 222, 333, 444};
    for (uint8_t pin = 18; pin <= 21; pin++)
        arduino_host::setAnalog(pin, analog[pin - 18]);
    for (uint8_t pin = 2; pin <= 8; pin++) {
        arduino_host::setDigital(pin, pin % 2 == 0 ? 1 : 0);
        arduino_host::setPulse(pin, 58ul * (pin + 6));
    }
    arduino_host::setI2cRawRead(0x4C, {0x15, 0x2B, 0x1F});
    arduino_host::setI2cRegisters(0x68, 0x3B,
                                  {0x08, 0x00, 0xF0, 0x00, 0x18, 0x00,   // acceleration
                                   0x00, 0x00,                           // temperature
                                   0x40, 0x00, 0xE0, 0x00, 0x10, 0x00});  // rotation
    arduino_host::setI2cRegisters(0x0C, 0x03, {0x00, 0x10, 0x00, 0xF8, 0x00, 0x04});
}

void feedGps()
{
    arduino_host::feedSerial1("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " REPORTS-FILE" << std::endl;
        return 2;
    }
    arduino_host::reset();
    scriptSensors();
    setup();
    for (unsigned long elapsed = 0; elapsed < runMillis; elapsed += gpsInterval) {
        feedGps();
        arduino_host::runFor(gpsInterval, loop);
    }

    std::ofstream out(argv[1]);
    for (const arduino_host::Report &report : arduino_host::reports()) {
        const char *separator = "";
        for (uint8_t byte : report.bytes()) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            out << separator << hex;
            separator = " ";
        }
        out << '\n';
    }
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << std::endl;
        return 1;
    }
    std::cout << arduino_host::reports().size() << " reports in " << runMillis << " simulated ms" << std::endl;
    return 0;
}
