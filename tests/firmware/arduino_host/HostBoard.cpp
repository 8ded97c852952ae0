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

void HostBoard::applyChanges(std::multimap<uint64_t, std::pair<uint8_t, int>> &changes, int *levels)
{
    while (!changes.empty() && changes.begin()->first <= now) {
        levels[changes.begin()->second.first] = changes.begin()->second.second;
        changes.erase(changes.begin());
    }
}

// Both give the level at the moment the read ends.
int HostBoard::analogRead(uint8_t pin)
{
    spend(costs.analogRead);
    applyChanges(analogChanges, analog);
    return analog[pin];
}

int HostBoard::digitalRead(uint8_t pin)
{
    spend(costs.digitalRead);
    applyChanges(digitalChanges, digital);
    return digital[pin];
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
