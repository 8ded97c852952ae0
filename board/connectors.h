#pragma once

#include <array>
#include <string>

namespace zintoboard {

// What a connector takes; a module fits a connector of its own kind only.
enum class Kind { Analog, Digital, I2c, Uart };

// "analog", "digital", "i2c" or "uart": the kind's name in the catalogue and
// in the set-up files.
constexpr const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Analog:
        return "analog";
    case Kind::Digital:
        return "digital";
    case Kind::I2c:
        return "i2c";
    case Kind::Uart:
        return "uart";
    }
    return "";
}

// One connector of the shield. Connectors are numbered from 1 in table
// order; that number is the sensor ID in the board's reports.
struct Connector
{
    const char *label; // "A0", "D2", "I2C1", "UART"
    Kind kind;
    int pinA;
    int pinB;
    bool interrupt; // pinA has an interrupt (external or pin change) on the ATmega32U4
};

constexpr int connectorCount = 16;

// A0..A3, D2..D8, I2C1..I2C4, UART. Pins as the shield wires them: an
// analog connector's one pin twice, a digital connector's pin and the next,
// the I2C bus (SDA, SCL) on all four I2C connectors, the serial port's RX
// and TX. D2, D3 and D7 have external interrupts, D8 a pin-change interrupt.
inline constexpr std::array<Connector, connectorCount> connectors = {{
    {"A0", Kind::Analog, 18, 18, false},
    {"A1", Kind::Analog, 19, 19, false},
    {"A2", Kind::Analog, 20, 20, false},
    {"A3", Kind::Analog, 21, 21, false},
    {"D2", Kind::Digital, 2, 3, true},
    {"D3", Kind::Digital, 3, 4, true},
    {"D4", Kind::Digital, 4, 5, false},
    {"D5", Kind::Digital, 5, 6, false},
    {"D6", Kind::Digital, 6, 7, false},
    {"D7", Kind::Digital, 7, 8, true},
    {"D8", Kind::Digital, 8, 9, true},
    {"I2C1", Kind::I2c, 2, 3, false},
    {"I2C2", Kind::I2c, 2, 3, false},
    {"I2C3", Kind::I2c, 2, 3, false},
    {"I2C4", Kind::I2c, 2, 3, false},
    {"UART", Kind::Uart, 0, 1, false},
}};

// The connector with this number, or null outside 1 to connectorCount.
const Connector *connectorAt(int number);

// Whether a digital or analog connector wires a pin of the I2C bus (D2
// and D3 on the Leonardo): a module there and an I2C module disturb each
// other.
bool sharesI2cPins(const Connector &connector);

// Whether an ultrasonic ranger on this connector has its echo timed by the
// interrupt of its signal pin (pinA): where the pin has one, unless the pin
// is a line of the I2C bus and an I2C module is in use, whose traffic would
// look like echoes. Elsewhere the ranger waits for its echo in the pass.
bool echoByInterrupt(const Connector &connector, bool i2cInUse);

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
