#ifndef ARDUINO_HOST_HOSTSERIAL_H
#define ARDUINO_HOST_HOSTSERIAL_H

#include <stddef.h>
#include <stdint.h>
#include <string>

#include "Stream.h"

// A serial port of the board: reads what the test fed in, keeps what the
// sketch wrote.
class HostSerial : public Stream {
public:
    void begin(unsigned long baud);
    size_t write(uint8_t byte);
    size_t write(const uint8_t *bytes, size_t length);
    void flush();
    operator bool() const { return true; }

    // Test side, see arduino_host.h.
    void reset();
    std::string output;
    unsigned long baud = 0;  // 0 until begin()
};

#endif
