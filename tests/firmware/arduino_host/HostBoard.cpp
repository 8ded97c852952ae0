#include "HostBoard.h"

#include "Arduino.h"

// The runtime's pin-change handler, when the test links one.
extern "C" void arduino_host_pcint0() __attribute__((weak));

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

// Scripted changes of pins with an interrupt run its handler at their
// moment; the handler's own time adds to the wait, as it would on the board.
void HostBoard::advanceMicros(uint64_t us)
{
    uint64_t end = now + us;
    while (!inInterrupt && !digitalChanges.empty() && digitalChanges.begin()->first <= end) {
        const auto change = *digitalChanges.begin();
        digitalChanges.erase(digitalChanges.begin());
        now = change.first > now ? change.first : now;
        const uint8_t pin = change.second.first;
        const bool changed = digital[pin] != change.second.second;
        digital[pin] = change.second.second;
        if (changed && interruptsOn(pin)) {
            const uint64_t before = now;
            interrupt(pin);
            end += now - before;
        }
    }
    now = end > now ? end : now;
}

bool HostBoard::interruptsOn(uint8_t pin) const
{
    const bool pinChange = digitalPinToPCMSK(pin) && (PCICR & 1) && (PCMSK0 & bit(digitalPinToPCMSKbit(pin)));
    return interruptHandler[pin] || (pinChange && arduino_host_pcint0);
}

void HostBoard::interrupt(uint8_t pin)
{
    inInterrupt = true;
    if (interruptHandler[pin]) {
        interruptHandler[pin]();
    } else {
        arduino_host_pcint0();
    }
    inInterrupt = false;
}

void HostBoard::pinMode(uint8_t pin, uint8_t mode)
{
    pinEvents.push_back({PinEvent::Mode, pin, mode, micros()});
    if (mode == INPUT && pulse[pin] != 0) {
        digitalChanges.insert({now + echoDelayMicros, {pin, 1}});
        digitalChanges.insert({now + echoDelayMicros + pulse[pin], {pin, 0}});
    }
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

// At least a microsecond, so that a loop waiting for a pin ends.
int HostBoard::digitalRead(uint8_t pin)
{
    spend(costs.digitalRead > 0 ? costs.digitalRead : 1);
    applyChanges(digitalChanges, digital);
    return digital[pin];
}
