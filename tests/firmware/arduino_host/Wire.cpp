/*
 * Simulates an I2C master against a map of devices. Written bytes collect in txBuffer between
 * beginTransmission() and endTransmission(), which hands them to the addressed device and logs the
 * attempt. requestFrom() fills input, from which the inherited read calls take bytes. Both
 * directions go through transfer(), which charges bus time and fails them while the bus is stuck.
 */
#include "Wire.h"

#include "HostBoard.h"

TwoWire Wire;

void TwoWire::begin()
{
    begins++;
    // Puts the clock back to standard mode, so setClock() has to come after begin().
    clock = 100000;
}

void TwoWire::begin(uint8_t)
{
    begin();
}

void TwoWire::begin(int)
{
    begin();
}

void TwoWire::end()
{
}

void TwoWire::setClock(uint32_t newClock)
{
    clock = newClock;
}

void TwoWire::setWireTimeout(uint32_t newTimeout, bool reset)
{
    timeout = newTimeout;
    resetWithTimeout = reset;
}

bool TwoWire::getWireTimeoutFlag()
{
    return timeoutFlag;
}

void TwoWire::clearWireTimeoutFlag()
{
    timeoutFlag = false;
}

// Spends the time a transfer of `bytes` bytes and the address takes; false
// when the bus is stuck and the transfer timed out instead.
bool TwoWire::transfer(size_t bytes)
{
    if (stuck) {
        hostBoard.spend(timeout ? timeout : 1000000);
        timeoutFlag = true;
        return false;
    }
    if (hostBoard.costs.i2cAtBusClock) {
        // One extra byte for the address: 2 bytes at 100000 Hz take 3 * 9 bits, 270 us.
        hostBoard.spend((unsigned long)((bytes + 1) * 9 * 1000000ull / clock));
    }
    return true;
}

void TwoWire::beginTransmission(uint8_t address)
{
    txAddress = address;
    txBuffer.clear();
    transmitting = true;
}

void TwoWire::beginTransmission(int address)
{
    beginTransmission((uint8_t)address);
}

uint8_t TwoWire::endTransmission()
{
    return endTransmission((uint8_t)1);
}

uint8_t TwoWire::endTransmission(uint8_t)
{
    transmitting = false;
    auto device = devices.find(txAddress);
    uint8_t result = device == devices.end() ? 2 : 0;
    // A missing device still costs the address byte; a stuck bus turns either result into 5.
    if (!transfer(result == 0 ? txBuffer.size() : 0)) {
        result = 5;
    }
    // Logged before the early return, so failed attempts show up too.
    transmissions.push_back({txAddress, txBuffer, result});
    if (result != 0) {
        return result;
    }
    if (txBuffer.size() == 1) {
        device->second.pointer = txBuffer[0];
    } else if (txBuffer.size() > 1) {
        for (size_t i = 1; i < txBuffer.size(); i++) {
            // Register numbers wrap at 256: 255 followed by two data bytes fills registers 255 and
            // 0.
            device->second.registers[(uint8_t)(txBuffer[0] + i - 1)] = txBuffer[i];
        }
        device->second.pointer = -1;
    }
    return 0;
}

uint8_t TwoWire::requestFrom(uint8_t address, uint8_t quantity)
{
    // Emptied even if the request then fails, so leftovers of an earlier one are not read as its
    // answer.
    input.clear();
    if (quantity > BUFFER_LENGTH) {
        quantity = BUFFER_LENGTH;
    }
    auto device = devices.find(address);
    if (!transfer(device == devices.end() ? 0 : quantity) || device == devices.end()) {
        return 0;
    }
    Device &d = device->second;
    if (d.pointer >= 0) {
        for (uint8_t i = 0; i < quantity; i++) {
            input.push_back(d.registers[(uint8_t)(d.pointer + i)]);
        }
        // A pointer serves one request; repeating it without a new register number gets rawRead.
        d.pointer = -1;
    } else {
        for (size_t i = 0; i < quantity && i < d.rawRead.size(); i++) {
            input.push_back(d.rawRead[i]);
        }
    }
    return (uint8_t)input.size();
}

uint8_t TwoWire::requestFrom(uint8_t address, uint8_t quantity, uint8_t)
{
    return requestFrom(address, quantity);
}

uint8_t TwoWire::requestFrom(int address, int quantity)
{
    return requestFrom((uint8_t)address, (uint8_t)quantity);
}

uint8_t TwoWire::requestFrom(int address, int quantity, int)
{
    return requestFrom((uint8_t)address, (uint8_t)quantity);
}

size_t TwoWire::write(uint8_t byte)
{
    // Byte 33 is refused with 0, which also ends the block write below.
    if (!transmitting || txBuffer.size() >= BUFFER_LENGTH) {
        return 0;
    }
    txBuffer.push_back(byte);
    return 1;
}

size_t TwoWire::write(const uint8_t *bytes, size_t length)
{
    size_t written = 0;
    while (written < length && write(bytes[written]) == 1) {
        written++;
    }
    return written;
}

void TwoWire::flush()
{
}

void TwoWire::reset()
{
    begins = 0;
    clock = 100000;
    timeout = 0;
    resetWithTimeout = false;
    timeoutFlag = false;
    stuck = false;
    devices.clear();
    transmissions.clear();
    txAddress = 0;
    transmitting = false;
    txBuffer.clear();
    input.clear();
}
