// Host stand-in for the core's pluggable USB HID: records what is registered
// and sent instead of enumerating.
#ifndef ARDUINO_HOST_HID_H
#define ARDUINO_HOST_HID_H

#include <stdint.h>
#include <vector>

#include "Arduino.h"

class HIDSubDescriptor {
public:
    HIDSubDescriptor(const void *d, const uint16_t l) : data(d), length(l) {}
    HIDSubDescriptor *next = nullptr;
    const void *data;
    const uint16_t length;
};

class HID_ {
public:
    int begin();
    int SendReport(uint8_t id, const void *data, int len);
    void AppendDescriptor(HIDSubDescriptor *node);

    // Test side, see arduino_host.h.
    struct Report {
        uint8_t id;
        std::vector<uint8_t> payload;
        unsigned long millis;  // when it was sent
        uint64_t micros;       // the same, in microseconds since reset
        std::vector<uint8_t> bytes() const;  // as the host reads it: ID, then payload
    };
    void reset();
    int begins = 0;
    std::vector<uint8_t> descriptor;  // the appended descriptors, back to back
    std::vector<Report> reports;      // in the order sent
};

HID_ &HID();

#endif
