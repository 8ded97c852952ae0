#pragma once

#include <array>
#include <string>

namespace zintoboard {

// What a connector takes; a module fits a connector of its own kind only.
enum class Kind { Analog, Digital, I2c, Uart };

// "analog", "digital", "i2c" or "uart": the kind's name in the catalogue and
// in the set-up files.
const char *kindName(Kind kind);

// One connector of the shield. Connectors are numbered from 1 in table
// order; that number is the sensor ID in the board's reports.
struct Connector
{
    const char *label; // "A0", "D2", "I2C1", "UART"
    Kind kind;
    int pinA;
    int pinB;
};

constexpr int connectorCount = 16;

// A0..A3, D2..D8, I2C1..I2C4, UART.
extern const std::array<Connector, connectorCount> connectors;

// The connector with this number, or null outside 1 to connectorCount.
const Connector *connectorAt(int number);

// The number of the connector with this label (any case), 0 when none has it.
int connectorForLabel(const std::string &label);

// The connector name of a sensor: the connector's label ("I2C" for all four
// I2C connectors), a hyphen and the module's short name. The name becomes
// part of an OSC address and a word in Max and Pd boxes, so every byte that
// is not an ASCII letter, a digit, "-", "_", "." or "%" is replaced by "_"
// ("US Ranger" becomes "US_Ranger"). A number outside 1 to connectorCount
// has no label: the name then starts with the hyphen.
std::string connectorName(int connector, const std::string &shortname);

// The short name with the replacement above applied.
std::string oscSafeName(const std::string &name);

} // namespace zintoboard
