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

// One vendor-defined input report: ID 3, 61 bytes.
static const uint8_t _hidReportDescriptor[] PROGMEM = {
    0x06, 0xC0, 0xFF,  // Usage Page (vendor-defined 0xFFC0)
    0x0A, 0x00, 0x0C,  // Usage (0x0C00)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x75, 0x08,        //   Report Size (8)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x95, 0x3D,        //   Report Count (61)
    0x09, 0x01,        //   Usage (1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0               // End Collection
};

// Gives a float's bytes in memory order (least significant first on the AVR).
static union {
    uint8_t bytes[4];
    float value;
} data;

Zinto_::Zinto_()
{
    for (uint8_t i = 0; i < 17; i++) {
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
    uint8_t offset = hidMsgCounter * 6 + 1;
    hidBuffer[offset] = sensorID;
    hidBuffer[offset + 1] = valueID;
    data.value = value;
    for (uint8_t i = 0; i < 4; i++) {
        hidBuffer[offset + 2 + i] = data.bytes[i];
    }
    hidMsgCounter++;
    if (hidMsgCounter == 10) {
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
    memset(hidBuffer + 1 + hidMsgCounter * 6, 0, (10 - hidMsgCounter) * 6);
    sendValues();
}

void Zinto_::sendValues()
{
    hidBuffer[0] = SEND_VALUES;
    send();
    hidMsgCounter = 0;
    // Announce only while values flow, and at most every half second.
    if (millis() - timeInfo > 500) {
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
        handTurn();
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
    handTurn();
}

bool Zinto_::takeTurn(uint8_t sensorID)
{
    if (sensorID == turn) {
        turn = 0;
        return true;
    }
    if (sensorID < 17) {
        turnRequests |= (uint32_t)1 << sensorID;
    }
    return false;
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

// The next asking sensor after the one that had the last turn, round the
// connectors: a sensor that keeps asking cannot shut another one out.
void Zinto_::handTurn()
{
    turn = 0;
    for (uint8_t step = 1; step <= 17 && turnRequests != 0; step++) {
        uint8_t candidate = (lastTurn + step) % 17;
        if (candidate != 0 && (turnRequests & ((uint32_t)1 << candidate))) {
            turn = candidate;
            lastTurn = candidate;
            break;
        }
    }
    turnRequests = 0;
}

void Zinto_::send()
{
    HID().SendReport(3, hidBuffer, 61);
}

int Zinto_::configSensor(uint8_t sensorID, const char *name, const char *types)
{
    if (sensorID >= 17) {
        return -1;
    }
    if (name == NULL || types == NULL) {
        return -1;
    }
    if (strlen(name) > 20 || strlen(types) > 20) {
        return -1;
    }
    strcpy(sensorInfo[sensorID].name, name);
    strcpy(sensorInfo[sensorID].types, types);
    return 0;
}

void Zinto_::sendInfo()
{
    for (uint8_t i = 0; i < 17; i++) {
        const SensorInfo &info = sensorInfo[i];
        if (info.name[0] == 0 || info.types[0] == 0) {
            continue;
        }
        size_t nameSize = strlen(info.name) + 1;
        hidBuffer[1] = i;
        memcpy(hidBuffer + 2, info.name, nameSize);
        // The types start one byte behind the name's zero; the receiver skips that byte.
        memcpy(hidBuffer + 2 + nameSize + 1, info.types, strlen(info.types) + 1);
        hidBuffer[0] = SEND_INFO;
        send();
    }
}
