#include "HostSerial.h"

void HostSerial::begin(unsigned long baudRate)
{
    baud = baudRate;
}

int HostSerial::available()
{
    return (int)input.size();
}

int HostSerial::read()
{
    if (input.empty()) {
        return -1;
    }
    uint8_t byte = input.front();
    input.pop_front();
    return byte;
}

int HostSerial::peek()
{
    return input.empty() ? -1 : input.front();
}

size_t HostSerial::write(uint8_t byte)
{
    output.push_back((char)byte);
    return 1;
}

size_t HostSerial::write(const uint8_t *bytes, size_t length)
{
    output.append((const char *)bytes, length);
    return length;
}

void HostSerial::flush()
{
}

void HostSerial::reset()
{
    input.clear();
    output.clear();
    baud = 0;
}
