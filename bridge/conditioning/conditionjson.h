#pragma once

#include "conditionconfig.h"

#include <string>

// Reads a conditioning configuration from JSON text: the configuration
// object itself, or a set-up file that carries it under "conditioning".
// On failure returns false and sets error to one line naming the place
// ("connectors.A0-Sound.channels.0.midi.channel: ..."); config is then
// unchanged. Members this reader does not know are ignored.
bool readConditioning(const std::string &json, ConditioningConfig &config, std::string &error);
