// Test side of the host stand-in for the Arduino core (CMake target
// arduino_host; test code only, never shipped).
//
// Sketch code includes Arduino.h, HID.h and Wire.h from this directory and
// runs against a simulated board: time starts at 0 and passes only through
// delay(), delayMicroseconds(), advance*(), digitalRead() (at least 1 us) and
// the costs of calls (none unless set, see setCosts()); pins, echoes, I2C
// devices and Serial1 input hold what the test scripted; HID reports and
// Serial output are recorded. reset() brings everything back to power-up.
//
// To compile a whole sketch folder (the .ino, Zinto.cpp and the driver
// templates) on the host, see zinto_host_sketch() in ZintoFirmware.cmake.
#ifndef ARDUINO_HOST_H
#define ARDUINO_HOST_H

#include <stdint.h>
#include <string>
#include <vector>

#include "Arduino.h"
#include "HID.h"
#include "HostBoard.h"
#include "Wire.h"

namespace arduino_host {

void reset();

// Time.
void advanceMillis(unsigned long ms);
void advanceMicros(unsigned long us);
uint64_t now();  // microseconds since reset, without the 32-bit wrap of micros()

// What calls cost in time; nothing unless set. atmega32u4Costs() are rough
// figures for the Leonardo at 16 MHz.
using Costs = HostBoard::Costs;
void setCosts(const Costs &costs);
Costs atmega32u4Costs();

// Pins: values that analogRead/digitalRead return until changed, the length
// of the high pulse that answers a ranger's ping (0: none; it starts
// HostBoard::echoDelayMicros after the sketch makes the pin an input), and
// every pinMode/digitalWrite in order. Changes of a pin with an interrupt
// (attachInterrupt, or the pin change of pins 8 to 11) run its handler when
// time passes them.
void setAnalog(uint8_t pin, int value);
void setAnalogAt(uint64_t micros, uint8_t pin, int value);  // from that moment on
void setDigital(uint8_t pin, int level);
void setDigitalAt(uint64_t micros, uint8_t pin, int level);  // from that moment on
void setPulse(uint8_t pin, unsigned long us);
using PinEvent = HostBoard::PinEvent;
const std::vector<PinEvent> &pinEvents();

// I2C: a device exists on the bus once it is scripted; removeI2cDevice()
// takes it off again. A stuck bus fails every transfer after the time-out
// set with Wire.setWireTimeout(). Register reads (a
// transmission of the register number, then a request) return the register
// file from that register on; writes of a register number and data store
// into it. A request with no register number before it returns the raw bytes.
void setI2cRegisters(uint8_t address, uint8_t firstRegister, const std::vector<uint8_t> &bytes);
void setI2cRawRead(uint8_t address, const std::vector<uint8_t> &bytes);
uint8_t i2cRegister(uint8_t address, uint8_t reg);
void removeI2cDevice(uint8_t address);
void setI2cStuck(bool stuck);
uint32_t i2cClock();
uint32_t i2cTimeout();  // 0: none
bool i2cResetsOnTimeout();
using I2cTransmission = TwoWire::Transmission;
const std::vector<I2cTransmission> &i2cTransmissions();
void clearI2cTransmissions();

// Serial ports: bytes for Serial1 to read (all at once, or arriving at its
// baud rate into its 64-byte buffer), what Serial received, the rates given
// to begin() (0 before).
void feedSerial1(const std::string &bytes);
void streamSerial1(const std::string &bytes);
unsigned long serial1Lost();  // streamed bytes that found the buffer full
std::string serialOutput();
unsigned long serialBaud();
unsigned long serial1Baud();

// USB HID: every report sent, in order; bytes() is what the host reads
// (the report ID, then the payload).
using Report = HID_::Report;
const std::vector<Report> &reports();
void clearReports();
std::vector<uint8_t> descriptor();  // everything passed to AppendDescriptor
int hidBegins();

// Calls loopFn until `ms` of simulated time have passed. A pass that lets no
// time pass is counted as 1 ms, so that a loop without waits ends too.
void runFor(unsigned long ms, void (*loopFn)());

}  // namespace arduino_host

#endif
