/*
 * Forwards the core's functions to the single hostBoard, which keeps simulated time and pin state,
 * so a delay here moves that clock and can run pin handlers.
 */
#include "Arduino.h"
#include "HostBoard.h"

HostSerial Serial;
HostSerial Serial1;
uint8_t PCICR;
uint8_t PCMSK0;

unsigned long millis()
{
    return hostBoard.millis();
}

unsigned long micros()
{
    return hostBoard.micros();
}

void delay(unsigned long ms)
{
    // Widened before multiplying, so a long wait cannot overflow a 32-bit unsigned long.
    hostBoard.advanceMicros((uint64_t)ms * 1000);
}

void delayMicroseconds(unsigned int us)
{
    hostBoard.advanceMicros(us);
}

void pinMode(uint8_t pin, uint8_t mode)
{
    hostBoard.pinMode(pin, mode);
}

void digitalWrite(uint8_t pin, uint8_t value)
{
    hostBoard.digitalWrite(pin, value);
}

int digitalRead(uint8_t pin)
{
    return hostBoard.digitalRead(pin);
}

int analogRead(uint8_t pin)
{
    return hostBoard.analogRead(pin);
}

void attachInterrupt(uint8_t interruptNum, void (*handler)(), int)
{
    static const uint8_t pins[] = {3, 2, 0, 1, 7};
    // NOT_AN_INTERRUPT arrives as 255 and is dropped; number 4 stores its handler under pin 7.
    if (interruptNum < sizeof(pins)) {
        hostBoard.interruptHandler[pins[interruptNum]] = handler;
    }
}

// Handlers run only between the sketch's calls, so there is nothing to hold off.
void noInterrupts()
{
}

void interrupts()
{
}
