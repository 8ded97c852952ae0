#pragma once

// The connector names are the board library's; this name stays for the files
// that include it.
#include "connectors.h"

using zintoboard::connectorName;
using zintoboard::oscSafeName;
