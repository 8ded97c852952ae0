/*
 * Answers questions about the shield from the constant connector table: lookups, pins shared with
 * the I2C bus, and sensor names. Numbers start at 1 and table indexes at 0, hence the "number -
 * 1".
 */
#include "connectors.h"

#include <strings.h>

namespace zintoboard {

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
    // Works byte by byte and keeps the length, so a two-byte UTF-8 letter becomes "__".
    std::string safe = name;
    for (char &c : safe) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                          || c == '-' || c == '_' || c == '.' || c == '%';
        if (!keep)
            c = '_';
    }
    return safe;
}

bool sharesI2cPins(const Connector &connector)
{
    // Without this, an I2C connector would match its own pins.
    if (connector.kind == Kind::I2c)
        return false;
    for (const Connector &bus : connectors)
        if (bus.kind == Kind::I2c
            && (connector.pinA == bus.pinA || connector.pinA == bus.pinB || connector.pinB == bus.pinA
                || connector.pinB == bus.pinB))
            return true;
    return false;
}

bool echoByInterrupt(const Connector &connector, bool i2cInUse)
{
    if (!connector.interrupt)
        return false;
    if (!i2cInUse)
        return true;
    // Only pinA matters, as the echo is timed there: D2 and D3 lose their interrupt to pins 2 and
    // 3 of the bus, while D7 and D8 keep theirs.
    for (const Connector &bus : connectors)
        if (bus.kind == Kind::I2c && (connector.pinA == bus.pinA || connector.pinA == bus.pinB))
            return false;
    return true;
}

std::string connectorName(int connector, const std::string &shortname)
{
    const Connector *c = connectorAt(connector);
    // The four I2C connectors share one bus, so they share one name.
    const std::string label = !c ? "" : c->kind == Kind::I2c ? "I2C" : c->label;
    return label + "-" + oscSafeName(shortname);
}

} // namespace zintoboard
