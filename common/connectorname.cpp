/*
 * Builds a connector's name from its number and a short name reduced to permitted characters.
 */
#include "connectorname.h"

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

// Connectors 1 to 4 become A0 to A3, 5 to 11 D2 to D8; 7 with "Sound level" gives
// "D4-Sound_level".
std::string connectorName(int connector, const std::string &shortname)
{
    const std::string name = oscSafeName(shortname);
    if (connector <= 4)
        return "A" + std::to_string(connector - 1) + "-" + name;
    if (connector <= 11)
        return "D" + std::to_string(connector - 3) + "-" + name;
    if (connector > 15)
        return "UART-" + name;
    return "I2C-" + name;
}
