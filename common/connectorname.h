#pragma once

// The connector names are the board library's (connectors.h); this header
// keeps the unqualified names for the files that still include it.
#include "connectors.h"

using zintoboard::connectorName;
using zintoboard::oscSafeName;
