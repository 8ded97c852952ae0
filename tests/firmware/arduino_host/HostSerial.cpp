#include "HostSerial.h"

#include "HostBoard.h"

void HostSerial::begin(unsigned long baudRate)
{
    baud = baudRate;
}

// Moves the bytes that have arrived by now into the receive buffer. No read
// happened since the last call, so the buffer only filled up in between.
void HostSerial::receive()
{
    while (!arriving.empty() && arriving.front().micros <= hostBoard.time()) {
        if (input.size() < RX_BUFFER_SIZE) {
            input.push_back(arriving.front().byte);
        } else {
            lost++;
        }
        arriving.pop_front();
    }
}

int HostSerial::available()
{
    receive();
    return Stream::available();
}

int HostSerial::read()
{
    receive();
    hostBoard.spend(hostBoard.costs.serialByte);
    return Stream::read();
}

int HostSerial::peek()
{
    receive();
    return Stream::peek();
}

size_t HostSerial::write(uint8_t byte)
{
    hostBoard.spend(hostBoard.costs.serialByte);
    output.push_back((char)byte);
    return 1;
}

size_t HostSerial::write(const uint8_t *bytes, size_t length)
{
    hostBoard.spend(hostBoard.costs.serialByte * length);
    output.append((const char *)bytes, length);
    return length;
}

void HostSerial::flush()
{
}

// Ten bit times a byte (start, eight data bits, stop), the first a byte time
// from now, each after the last one scheduled.
void HostSerial::stream(const std::string &bytes)
{
    const uint64_t byteMicros = 10000000ull / (baud ? baud : 9600);
    uint64_t at = arriving.empty() ? hostBoard.time() : arriving.back().micros;
    for (char c : bytes) {
        at += byteMicros;
        arriving.push_back({at, (uint8_t)c});
    }
}

void HostSerial::reset()
{
    input.clear();
    arriving.clear();
    output.clear();
    baud = 0;
    lost = 0;
}
