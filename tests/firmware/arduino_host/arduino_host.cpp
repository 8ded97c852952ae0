/*
 * Gives tests their handles on the simulated board: they script inputs, run the sketch's loop and
 * read back what it did. The functions work on the same global objects as the sketch's own calls.
 * State left by one test therefore reaches the next unless reset() runs between them.
 */
#include "arduino_host.h"

namespace arduino_host {

void reset()
{
    // Also drops attached interrupt handlers and returns time to 0, so a sketch has to attach them
    // again.
    hostBoard.reset();
    PCICR = 0;
    PCMSK0 = 0;
    Wire.reset();
    HID().reset();
    Serial.reset();
    Serial1.reset();
}

void advanceMillis(unsigned long ms)
{
    hostBoard.advanceMicros((uint64_t)ms * 1000);
}

void advanceMicros(unsigned long us)
{
    hostBoard.advanceMicros(us);
}

uint64_t now()
{
    return hostBoard.time();
}

void setCosts(const Costs &costs)
{
    hostBoard.costs = costs;
}

Costs atmega32u4Costs()
{
    Costs costs;
    costs.analogRead = 112;  // 13 ADC clocks at 125 kHz, and the call
    costs.digitalRead = 4;
    costs.sendReport = 20;
    costs.serialByte = 2;
    costs.i2cAtBusClock = true;
    return costs;
}

void setAnalog(uint8_t pin, int value)
{
    hostBoard.analog[pin] = value;
}

void setAnalogAt(uint64_t micros, uint8_t pin, int value)
{
    // The time counts from reset, not from now; one already past applies at the next read.
    hostBoard.analogChanges.insert({micros, {pin, value}});
}

void setDigital(uint8_t pin, int level)
{
    // Changes the level without running the pin's handler; a change queued with setDigitalAt() can
    // run it.
    hostBoard.digital[pin] = level;
}

void setDigitalAt(uint64_t micros, uint8_t pin, int level)
{
    hostBoard.digitalChanges.insert({micros, {pin, level}});
}

void setPulse(uint8_t pin, unsigned long us)
{
    hostBoard.pulse[pin] = us;
}

const std::vector<PinEvent> &pinEvents()
{
    return hostBoard.pinEvents;
}

void setI2cRegisters(uint8_t address, uint8_t firstRegister, const std::vector<uint8_t> &bytes)
{
    // Creates the device if absent, so even an empty list makes the address answer.
    TwoWire::Device &device = Wire.devices[address];
    for (size_t i = 0; i < bytes.size(); i++) {
        device.registers[(uint8_t)(firstRegister + i)] = bytes[i];
    }
}

void setI2cRawRead(uint8_t address, const std::vector<uint8_t> &bytes)
{
    Wire.devices[address].rawRead = bytes;
}

uint8_t i2cRegister(uint8_t address, uint8_t reg)
{
    return Wire.devices[address].registers[reg];
}

void removeI2cDevice(uint8_t address)
{
    Wire.devices.erase(address);
}

void setI2cStuck(bool stuck)
{
    Wire.stuck = stuck;
}

uint32_t i2cClock()
{
    return Wire.clock;
}

uint32_t i2cTimeout()
{
    return Wire.timeout;
}

bool i2cResetsOnTimeout()
{
    return Wire.resetWithTimeout;
}

const std::vector<I2cTransmission> &i2cTransmissions()
{
    return Wire.transmissions;
}

void clearI2cTransmissions()
{
    Wire.transmissions.clear();
}

void feedSerial1(const std::string &bytes)
{
    // Goes straight into the buffer, past the 64-byte limit and baud pacing that streamed bytes
    // meet.
    Serial1.input.insert(Serial1.input.end(), bytes.begin(), bytes.end());
}

void streamSerial1(const std::string &bytes)
{
    Serial1.stream(bytes);
}

unsigned long serial1Lost()
{
    return Serial1.lost;
}

std::string serialOutput()
{
    return Serial.output;
}

unsigned long serialBaud()
{
    return Serial.baud;
}

unsigned long serial1Baud()
{
    return Serial1.baud;
}

const std::vector<Report> &reports()
{
    // A live reference: later reports extend it and clearReports() empties it.
    return HID().reports;
}

void clearReports()
{
    HID().reports.clear();
}

std::vector<uint8_t> descriptor()
{
    return HID().descriptor;
}

int hidBegins()
{
    return HID().begins;
}

void runFor(unsigned long ms, void (*loopFn)())
{
    unsigned long start = millis();
    while (millis() - start < ms) {
        unsigned long before = micros();
        loopFn();
        // Without this a loop that spends no time would never end the run; such a loop gets 5
        // passes for ms = 5.
        if (micros() == before) {
            advanceMillis(1);
        }
    }
}

}  // namespace arduino_host
