// Host stand-in for the core's Wire library: a bus of scripted I2C devices.
// The overloads are the core's, so that a call that is ambiguous on the
// board is ambiguous here too.
#ifndef ARDUINO_HOST_WIRE_H
#define ARDUINO_HOST_WIRE_H

#include <stddef.h>
#include <stdint.h>
#include <map>
#include <vector>

#include "Stream.h"

#define BUFFER_LENGTH 32

class TwoWire : public Stream {
public:
    void begin();
    void begin(uint8_t address);
    void begin(int address);
    void end();
    void setClock(uint32_t clock);
    void setWireTimeout(uint32_t timeout = 25000, bool reset_with_timeout = false);
    bool getWireTimeoutFlag();
    void clearWireTimeoutFlag();
    void beginTransmission(uint8_t address);
    void beginTransmission(int address);
    uint8_t endTransmission();
    uint8_t endTransmission(uint8_t sendStop);
    uint8_t requestFrom(uint8_t address, uint8_t quantity);
    uint8_t requestFrom(uint8_t address, uint8_t quantity, uint8_t sendStop);
    uint8_t requestFrom(int address, int quantity);
    uint8_t requestFrom(int address, int quantity, int sendStop);
    size_t write(uint8_t byte);
    size_t write(const uint8_t *bytes, size_t length);
    inline size_t write(unsigned long n) { return write((uint8_t)n); }
    inline size_t write(long n) { return write((uint8_t)n); }
    inline size_t write(unsigned int n) { return write((uint8_t)n); }
    inline size_t write(int n) { return write((uint8_t)n); }
    void flush();

    // Test side, see arduino_host.h. A device answers once it has an entry.
    // A transmission of one byte sets its register pointer; the next request
    // reads the registers from there. Longer transmissions write registers.
    // A request without a register number returns rawRead.
    struct Device {
        uint8_t registers[256] = {};
        std::vector<uint8_t> rawRead;
        int pointer = -1;
    };
    struct Transmission {
        uint8_t address;
        std::vector<uint8_t> bytes;
        uint8_t result;  // 0 sent, 2 no device answered, 5 timed out
    };
    void reset();
    int begins = 0;
    uint32_t clock = 100000;  // begin() sets the standard mode, as on the board
    uint32_t timeout = 0;     // microseconds; 0: a stuck bus hangs the board
    bool resetWithTimeout = false;
    bool timeoutFlag = false;
    // A stuck bus: every transfer fails after the time-out. Without one the
    // board would hang; the stand-in lets a second pass instead, which no
    // pacing of a working sketch takes.
    bool stuck = false;
    std::map<uint8_t, Device> devices;
    std::vector<Transmission> transmissions;  // in the order ended

private:
    bool transfer(size_t bytes);
    uint8_t txAddress = 0;
    bool transmitting = false;
    std::vector<uint8_t> txBuffer;
};

extern TwoWire Wire;

#endif
