#ifndef ARDUINO_HOST_HOSTBOARD_H
#define ARDUINO_HOST_HOSTBOARD_H

#include <stdint.h>
#include <vector>

// Simulated time and pins of the board behind the core functions of
// Arduino.h. Time passes only when the sketch waits (delay, pulseIn) or the
// test advances it.
class HostBoard {
public:
    struct PinEvent {
        enum Kind { Mode, Write } kind;
        uint8_t pin;
        uint8_t value;        // the mode or the level
        unsigned long micros;  // when it happened
    };

    void reset();
    unsigned long millis() const;
    unsigned long micros() const;
    void advanceMicros(uint64_t us);
    void pinMode(uint8_t pin, uint8_t mode);
    void digitalWrite(uint8_t pin, uint8_t value);
    unsigned long pulseIn(uint8_t pin, unsigned long timeout);

    int analog[256] = {};
    int digital[256] = {};
    unsigned long pulse[256] = {};  // high pulse pulseIn measures, in us; 0: none
    std::vector<PinEvent> pinEvents;

private:
    uint64_t now = 0;  // microseconds since reset
};

extern HostBoard hostBoard;

#endif
