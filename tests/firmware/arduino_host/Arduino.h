// Host stand-in for the part of the Arduino AVR core that the ZINTO firmware
// uses. Test code only; arduino_host.h is the test's side of it.
#ifndef ARDUINO_HOST_ARDUINO_H
#define ARDUINO_HOST_ARDUINO_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "HostSerial.h"

typedef uint8_t byte;
typedef bool boolean;

#define LOW 0
#define HIGH 1
#define INPUT 0
#define OUTPUT 1
#define INPUT_PULLUP 2
#define CHANGE 1
#define NOT_AN_INTERRUPT -1

// Program memory is ordinary memory on the host.
#define PROGMEM
#define pgm_read_byte(address) (*(const uint8_t *)(address))

unsigned long millis();
unsigned long micros();
void delay(unsigned long ms);
void delayMicroseconds(unsigned int us);

void pinMode(uint8_t pin, uint8_t mode);
void digitalWrite(uint8_t pin, uint8_t value);
int digitalRead(uint8_t pin);
int analogRead(uint8_t pin);

// Interrupts as on the Leonardo: external interrupts 0 to 4 on pins 3, 2, 0,
// 1 and 7 (mode CHANGE only), and the pin-change interrupt of pins 8 to 11.
// A handler runs when simulated time passes a scripted change of its pin.
#define digitalPinToInterrupt(p) \
    ((p) == 0 ? 2 : ((p) == 1 ? 3 : ((p) == 2 ? 1 : ((p) == 3 ? 0 : ((p) == 7 ? 4 : NOT_AN_INTERRUPT)))))
void attachInterrupt(uint8_t interruptNum, void (*handler)(), int mode);
void noInterrupts();
void interrupts();
extern uint8_t PCICR;
extern uint8_t PCMSK0;
#define digitalPinToPCICR(p) (((p) >= 8 && (p) <= 11) ? &PCICR : (uint8_t *)0)
#define digitalPinToPCICRbit(p) 0
#define digitalPinToPCMSK(p) (((p) >= 8 && (p) <= 11) ? &PCMSK0 : (uint8_t *)0)
#define digitalPinToPCMSKbit(p) ((p) - 4)
#define bit(b) (1UL << (b))
// ISR(PCINT0_vect) defines the function the stand-in calls for pin changes.
#define PCINT0_vect arduino_host_pcint0
#define ISR(vector) extern "C" void vector()

extern HostSerial Serial;   // the USB serial port
extern HostSerial Serial1;  // the UART pins 0 and 1

#endif
