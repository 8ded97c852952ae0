#include "HostSerial.h"

void HostSerial::begin(unsigned long baudRate)
{
    baud = baudRate;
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
