#include "HostBoard.h"

HostBoard hostBoard;

void HostBoard::reset()
{
    *this = HostBoard();
}

// Both wrap at 32 bits, as on the board.
unsigned long HostBoard::millis() const
{
    return (uint32_t)(now / 1000);
}

unsigned long HostBoard::micros() const
{
    return (uint32_t)now;
}

void HostBoard::advanceMicros(uint64_t us)
{
    now += us;
}

void HostBoard::pinMode(uint8_t pin, uint8_t mode)
{
    pinEvents.push_back({PinEvent::Mode, pin, mode, micros()});
}

void HostBoard::digitalWrite(uint8_t pin, uint8_t value)
{
    pinEvents.push_back({PinEvent::Write, pin, value, micros()});
}

int HostBoard::analogRead(uint8_t pin)
{
    spend(costs.analogRead);
    // The level at the moment the conversion ends.
    while (!analogChanges.empty() && analogChanges.begin()->first <= now) {
        analog[analogChanges.begin()->second.first] = analogChanges.begin()->second.second;
        analogChanges.erase(analogChanges.begin());
    }
    return analog[pin];
}

// The scripted pulse takes its length; without one the whole time-out passes.
unsigned long HostBoard::pulseIn(uint8_t pin, unsigned long timeout)
{
    unsigned long length = pulse[pin];
    if (length == 0 || length > timeout) {
        advanceMicros(timeout);
        return 0;
    }
    advanceMicros(length);
    return length;
}
