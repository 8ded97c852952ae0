#include "connectors.h"

#include <strings.h>

namespace zintoboard {

// Pins as the shield wires them: an analog connector's one pin twice, a
// digital connector's pin and the next, the I2C bus (SDA, SCL) on all four
// I2C connectors, the serial port's RX and TX.
const std::array<Connector, connectorCount> connectors = {{
    {"A0", Kind::Analog, 18, 18},
    {"A1", Kind::Analog, 19, 19},
    {"A2", Kind::Analog, 20, 20},
    {"A3", Kind::Analog, 21, 21},
    {"D2", Kind::Digital, 2, 3},
    {"D3", Kind::Digital, 3, 4},
    {"D4", Kind::Digital, 4, 5},
    {"D5", Kind::Digital, 5, 6},
    {"D6", Kind::Digital, 6, 7},
    {"D7", Kind::Digital, 7, 8},
    {"D8", Kind::Digital, 8, 9},
    {"I2C1", Kind::I2c, 2, 3},
    {"I2C2", Kind::I2c, 2, 3},
    {"I2C3", Kind::I2c, 2, 3},
    {"I2C4", Kind::I2c, 2, 3},
    {"UART", Kind::Uart, 0, 1},
}};

const char *kindName(Kind kind)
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

const Connector *connectorAt(int number)
{
    return number >= 1 && number <= connectorCount ? &connectors[std::size_t(number - 1)] : nullptr;
}

int connectorForLabel(const std::string &label)
{
    for (int number = 1; number <= connectorCount; ++number)
        if (strcasecmp(connectors[std::size_t(number - 1)].label, label.c_str()) == 0)
            return number;
    return 0;
}

std::string oscSafeName(const std::string &name)
{
    std::string safe = name;
    for (char &c : safe) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || c == '-' || c == '_' || c == '.' || c == '%';
        if (!keep)
            c = '_';
    }
    return safe;
}

std::string connectorName(int connector, const std::string &shortname)
{
    const Connector *c = connectorAt(connector);
    // The four I2C connectors share one bus, so they share one name.
    const std::string label = !c ? "" : c->kind == Kind::I2c ? "I2C" : c->label;
    return label + "-" + oscSafeName(shortname);
}

} // namespace zintoboard
