#pragma once

#include "selection.h"

#include <QString>

// The receiver patch for Pd-extended, from its OSC objects: [dumpOSC] on the
// port, an [OSCroute] that strips the address root, an [OSCroute] by
// connector, and the layout of PdPatch.
class PdExtendedGenerator
{
public:
    static QString text(const Selection &selection, int port);
};
