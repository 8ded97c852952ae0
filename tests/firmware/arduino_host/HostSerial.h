#ifndef ARDUINO_HOST_HOSTSERIAL_H
#define ARDUINO_HOST_HOSTSERIAL_H

#include <deque>
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "Stream.h"

// A serial port of the board: reads what the test fed in, keeps what the
// sketch wrote. Bytes fed with stream() arrive one by one at the port's baud
// rate into a receive buffer of the core's 64 bytes; a byte that arrives
// while the buffer is full is lost, as on the board.
class HostSerial : public Stream {
public:
    void begin(unsigned long baud);
    int available();
    int read();
    int peek();
    size_t write(uint8_t byte);
    size_t write(const uint8_t *bytes, size_t length);
    void flush();
    operator bool() const { return true; }

    // Test side, see arduino_host.h.
    static const size_t RX_BUFFER_SIZE = 64;
    void reset();
    void stream(const std::string &bytes);
    std::string output;
    unsigned long baud = 0;  // 0 until begin()
    unsigned long lost = 0;  // bytes that found the receive buffer full

private:
    void receive();
    struct Arrival {
        uint64_t micros;
        uint8_t byte;
    };
    std::deque<Arrival> arriving;
};

#endif
