#include "Zinto.h"
#include <Arduino.h>
#include <HID.h>
#include <string.h>

Zinto_ Zinto;

// The core offers no pin-change interrupts; D8 is the one pin that uses it.
static void (*pinChangeHandler)() = 0;

ISR(PCINT0_vect)
{
    if (pinChangeHandler != 0) {
        pinChangeHandler();
    }
}

// One vendor-defined input report of bytes. Its count is a one-byte item.
static_assert(ZINTO_PAYLOAD_LENGTH <= 255, "the payload length fits the descriptor's item");
static const uint8_t _hidReportDescriptor[] PROGMEM = {
    0x06, 0xC0, 0xFF,            // Usage Page (vendor-defined 0xFFC0)
    0x0A, 0x00, 0x0C,            // Usage (0x0C00)
    0xA1, 0x01,                  // Collection (Application)
    0x85, ZINTO_REPORT_ID,       //   Report ID
    0x75, 0x08,                  //   Report Size (8)
    0x15, 0x00,                  //   Logical Minimum (0)
    0x26, 0xFF, 0x00,            //   Logical Maximum (255)
    0x95, ZINTO_PAYLOAD_LENGTH,  //   Report Count
    0x09, 0x01,                  //   Usage (1)
    0x81, 0x02,                  //   Input (Data, Variable, Absolute)
    0xC0                         // End Collection
};

// Gives a float's bytes in memory order (least significant first on the AVR).
static union {
    uint8_t bytes[4];
    float value;
} data;

Zinto_::Zinto_()
{
    for (uint8_t i = 0; i < ZINTO_SENSOR_SLOTS; i++) {
        sensorInfo[i].name[0] = 0;
        sensorInfo[i].types[0] = 0;
    }
}

void Zinto_::begin(void (*pollEvents)())
{
    this->pollEvents = pollEvents;
    hidMsgCounter = 0;
    HID().begin();
    // The core keeps a pointer to the node, so it must live as long as the program.
    static HIDSubDescriptor node(_hidReportDescriptor, sizeof(_hidReportDescriptor));
    HID().AppendDescriptor(&node);
    timeInfo = millis();
    passStart = micros();
    sendInfo();
}

void Zinto_::write(uint8_t sensorID, uint8_t valueID, float value)
{
    uint8_t offset = ZINTO_FIRST_RECORD + hidMsgCounter * ZINTO_RECORD_SIZE;
    hidBuffer[offset] = sensorID;
    hidBuffer[offset + 1] = valueID;
    data.value = value;
    for (uint8_t i = 0; i < 4; i++) {
        hidBuffer[offset + 2 + i] = data.bytes[i];
    }
    hidMsgCounter++;
    if (hidMsgCounter == ZINTO_RECORDS_PER_REPORT) {
        sendValues();
    }
}

void Zinto_::writeEvent(uint8_t sensorID, uint8_t valueID, float value)
{
    write(sensorID, valueID, value);
    eventWritten = true;
}

void Zinto_::poll()
{
    if (pollEvents == 0) {
        return;
    }
    eventWritten = false;
    pollEvents();
    if (eventWritten) {
        flush();
    }
}

// Unused slots become records of sensor ID 0, which the receiver drops: a
// record of an earlier report is never sent twice.
void Zinto_::flush()
{
    if (hidMsgCounter == 0) {
        return;
    }
    memset(hidBuffer + ZINTO_FIRST_RECORD + hidMsgCounter * ZINTO_RECORD_SIZE, 0,
           (ZINTO_RECORDS_PER_REPORT - hidMsgCounter) * ZINTO_RECORD_SIZE);
    sendValues();
}

void Zinto_::sendValues()
{
    hidBuffer[0] = SEND_VALUES;
    send();
    hidMsgCounter = 0;
    // Announce only while values flow, and at most every half second.
    if (millis() - timeInfo > ZINTO_INFO_INTERVAL_MS) {
        timeInfo = millis();
        sendInfo();
    }
}

// Start to start, so that the time a pass works does not add to the period.
// A pass that overran starts the next one at once, and the one after that a
// full period later: no burst of short passes to catch up. All differences
// are taken in 32 bits, so micros() wrapping every 71.6 minutes changes
// nothing. The first pass counts from begin().
//
// The wait goes in slices of POLL_SLICE_US with a poll() after each, so an
// on/off change waits at most a slice and a poll to leave; the last slice
// ends on the period, so polling moves no pass start.
void Zinto_::pace(uint32_t periodMicros)
{
    uint32_t elapsed = micros() - passStart;
    if (elapsed >= periodMicros) {
        passStart = micros();
        zintoHandTurn(&turns);
        return;
    }
    while (periodMicros - elapsed > POLL_SLICE_US) {
        delayMicroseconds(POLL_SLICE_US);
        poll();
        elapsed = micros() - passStart;
        if (elapsed >= periodMicros) {
            break;
        }
    }
    if (elapsed < periodMicros) {
        delayMicroseconds(periodMicros - elapsed);
    }
    passStart += periodMicros;
    zintoHandTurn(&turns);
}

bool Zinto_::takeTurn(uint8_t sensorID)
{
    return zintoTakeTurn(&turns, sensorID);
}

void Zinto_::attachEcho(uint8_t pin, void (*handler)())
{
    if (digitalPinToInterrupt(pin) != NOT_AN_INTERRUPT) {
        attachInterrupt(digitalPinToInterrupt(pin), handler, CHANGE);
    } else if (digitalPinToPCMSK(pin) != 0) {
        pinChangeHandler = handler;
        *digitalPinToPCMSK(pin) |= bit(digitalPinToPCMSKbit(pin));
        *digitalPinToPCICR(pin) |= bit(digitalPinToPCICRbit(pin));
    }
}

void Zinto_::send()
{
    HID().SendReport(ZINTO_REPORT_ID, hidBuffer, ZINTO_PAYLOAD_LENGTH);
}

int Zinto_::configSensor(uint8_t sensorID, const char *name, const char *types)
{
    if (sensorID >= ZINTO_SENSOR_SLOTS) {
        return -1;
    }
    if (name == NULL || types == NULL) {
        return -1;
    }
    if (strlen(name) > ZINTO_TEXT_LIMIT || strlen(types) > ZINTO_TEXT_LIMIT) {
        return -1;
    }
    strcpy(sensorInfo[sensorID].name, name);
    strcpy(sensorInfo[sensorID].types, types);
    return 0;
}

int Zinto_::nameBoard(const char *name)
{
    if (name == NULL || strlen(name) > ZINTO_BOARD_NAME_LIMIT) {
        return -1;
    }
    return configSensor(ZINTO_BOARD_INFO, name, "");
}

// Slot ZINTO_BOARD_INFO comes first: a receiver knows the board's name
// before the sensors of the burst.
void Zinto_::sendInfo()
{
    for (uint8_t i = 0; i < ZINTO_SENSOR_SLOTS; i++) {
        const SensorInfo &info = sensorInfo[i];
        if (info.name[0] == 0 || (info.types[0] == 0 && i != ZINTO_BOARD_INFO)) {
            continue;
        }
        size_t nameSize = strlen(info.name) + 1;
        hidBuffer[ZINTO_INFO_SENSOR] = i;
        memcpy(hidBuffer + ZINTO_INFO_NAME, info.name, nameSize);
        // The receiver skips the gap byte, which keeps what it held.
        memcpy(hidBuffer + ZINTO_INFO_NAME + nameSize + ZINTO_INFO_GAP, info.types, strlen(info.types) + 1);
        hidBuffer[0] = SEND_INFO;
        send();
    }
}
