#pragma once

#include <string>

// The connector name of a sensor: the connector's label ("A0" to "A3",
// "D2" to "D8", "I2C" for all four I2C connectors, "UART"), a hyphen and the
// module's short name. The name becomes part of an OSC address and a word in
// Max and Pd boxes, so every byte that is not an ASCII letter, a digit, "-",
// "_", "." or "%" is replaced by "_" ("US Ranger" becomes "US_Ranger").
std::string connectorName(int connector, const std::string &shortname);

// The short name with the replacement above applied.
std::string oscSafeName(const std::string &name);
