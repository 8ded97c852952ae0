// Device runtime of a ZINTO board: packs the drivers' values into USB HID
// reports and announces the configured sensors. The reports' layout and
// numbers are in wireformat.h, which the host's board library reads too;
// hidBuffer holds one report's payload.
#ifndef ZINTO_H
#define ZINTO_H

#include <stdint.h>

#include "turntaking.h"
#include "wireformat.h"

struct SensorInfo {
    char name[ZINTO_TEXT_LIMIT + 1];   // empty while the entry is not configured
    char types[ZINTO_TEXT_LIMIT + 1];  // one letter per channel: "i", "f" or "b"; none for the board's name
};

class Zinto_ {
public:
    Zinto_();
    // pollEvents: the sketch's check of its on/off modules, or none; see poll().
    void begin(void (*pollEvents)() = 0);
    void write(uint8_t sensorID, uint8_t valueID, float value);
    void send();
    int configSensor(uint8_t sensorID, const char *name, const char *types);
    // The board's name, announced first in every burst of info reports;
    // before begin(), so that the first burst carries it. -1 for a name
    // longer than ZINTO_BOARD_NAME_LIMIT (the generator checks the rest).
    int nameBoard(const char *name);

    // End of a pass of the sketch's loop: flush() sends the records written
    // so far, pace() waits until periodMicros after the start of the pass,
    // polling the on/off modules meanwhile.
    void flush();
    // Never inlined: the end of a pass stays a call of its own, where a
    // simulator or debugger can stop to measure the pass.
    void pace(uint32_t periodMicros) __attribute__((noinline));
    // The fast inner pass: runs the sketch's check of its on/off modules and
    // sends at once a report with what they found changed (and whatever the
    // pass had written before). The sketch calls it between slow drivers,
    // pace() while it waits. Never inlined, to be measured like pace().
    void poll() __attribute__((noinline));
    // For the on/off modules' check: a record that poll() sends at once.
    void writeEvent(uint8_t sensorID, uint8_t valueID, float value);
    // For drivers that must block for a reading (the ultrasonic ranger's
    // echo): asks for this sensor's turn and is true when it has it. At most
    // one sensor has the turn in a pass; the asking sensors get it in turn,
    // one pass after they asked, so that no pass holds several such waits.
    bool takeTurn(uint8_t sensorID);
    // Runs handler on every change of pin: an external interrupt (D2, D3,
    // D7 on the Leonardo) or the pin-change interrupt (D8).
    void attachEcho(uint8_t pin, void (*handler)());

protected:
    uint8_t hidBuffer[ZINTO_PAYLOAD_LENGTH] = {};
    uint8_t hidMsgCounter = 0;
    static const uint8_t SEND_VALUES = ZINTO_KIND_VALUES;
    static const uint8_t SEND_INFO = ZINTO_KIND_INFO;
    // Longest wait between two polls while pace() waits.
    static const uint16_t POLL_SLICE_US = 100;
    SensorInfo sensorInfo[ZINTO_SENSOR_SLOTS];
    void sendInfo();
    unsigned long timeInfo = 0;

    void sendValues();
    void (*pollEvents)() = 0;
    bool eventWritten = false;
    uint32_t passStart = 0;  // micros() at the start of the current pass
    ZintoTurns turns = {};
};

extern Zinto_ Zinto;

#endif
