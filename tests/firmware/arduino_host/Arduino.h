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
unsigned long pulseIn(uint8_t pin, uint8_t state, unsigned long timeout = 1000000L);

extern HostSerial Serial;   // the USB serial port
extern HostSerial Serial1;  // the UART pins 0 and 1

#endif
