#ifndef ARDUINO_HOST_HOSTBOARD_H
#define ARDUINO_HOST_HOSTBOARD_H

#include <stdint.h>
#include <map>
#include <vector>

// Simulated time and pins of the board behind the core functions of
// Arduino.h. Time passes only when the sketch waits (delay), reads a pin
// (at least 1 us), spends the costs set, or the test advances it.
class HostBoard {
public:
    struct PinEvent {
        enum Kind { Mode, Write } kind;
        uint8_t pin;
        uint8_t value;        // the mode or the level
        unsigned long micros;  // when it happened
    };

    // Rough time the board spends in a call, in microseconds; all zero (calls
    // take no time) unless a test sets them.
    struct Costs {
        unsigned long analogRead = 0;
        unsigned long digitalRead = 0;
        unsigned long sendReport = 0;  // one 64-byte HID report
        unsigned long serialByte = 0;  // one byte read from or written to a serial port
        bool i2cAtBusClock = false;    // I2C transfers take 9 bit times a byte at the set clock
    };

    void reset();
    uint64_t time() const { return now; }
    void spend(unsigned long us) { advanceMicros(us); }
    unsigned long millis() const;
    unsigned long micros() const;
    void advanceMicros(uint64_t us);
    void pinMode(uint8_t pin, uint8_t mode);
    void digitalWrite(uint8_t pin, uint8_t value);

    int analogRead(uint8_t pin);
    int digitalRead(uint8_t pin);
    Costs costs;
    // Scripted changes, applied when the sketch next reads: time -> pin, value.
    std::multimap<uint64_t, std::pair<uint8_t, int>> analogChanges;
    std::multimap<uint64_t, std::pair<uint8_t, int>> digitalChanges;
    int analog[256] = {};
    int digital[256] = {};
    // An echo, in us (0: none): echoDelayMicros after the sketch makes the
    // pin an input, the pin goes high for that long.
    unsigned long pulse[256] = {};
    static const unsigned long echoDelayMicros = 100;
    void (*interruptHandler[256])() = {};  // attached with attachInterrupt(), by pin
    std::vector<PinEvent> pinEvents;

private:
    bool interruptsOn(uint8_t pin) const;
    void interrupt(uint8_t pin);
    bool inInterrupt = false;
    void applyChanges(std::multimap<uint64_t, std::pair<uint8_t, int>> &changes, int *levels);
    uint64_t now = 0;  // microseconds since reset
};

extern HostBoard hostBoard;

#endif
