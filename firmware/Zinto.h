// Device runtime of a ZINTO board: packs the drivers' values into USB HID
// reports and announces the configured sensors.
//
// Every report is input report 3 with 61 payload bytes (hidBuffer):
//   payload 0      message kind, SEND_VALUES or SEND_INFO
//   SEND_VALUES    ten records of 6 bytes from payload 1: sensor ID, value ID,
//                  float, least significant byte first
//   SEND_INFO      payload 1 sensor ID, payload 2 the name and its zero, one
//                  gap byte that is not written, then the types and their zero;
//                  the rest keeps what earlier reports left in the buffer
#ifndef ZINTO_H
#define ZINTO_H

#include <stdint.h>

struct SensorInfo {
    char name[21];   // empty while the entry is not configured
    char types[21];  // one letter per channel: "i", "f" or "b"
};

class Zinto_ {
public:
    Zinto_();
    void begin();
    void write(uint8_t sensorID, uint8_t valueID, float value);
    void send();
    int configSensor(uint8_t sensorID, const char *name, const char *types);

protected:
    uint8_t hidBuffer[61] = {};
    uint8_t hidMsgCounter = 0;
    static const uint8_t SEND_VALUES = 0;
    static const uint8_t SEND_INFO = 1;
    SensorInfo sensorInfo[17];
    void sendInfo();
    unsigned long timeInfo = 0;
};

extern Zinto_ Zinto;

#endif
