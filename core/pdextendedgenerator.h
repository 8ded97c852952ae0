#pragma once

#include "selection.h"

#include <QString>

// The receiver patch for Pd-extended, from its OSC objects: [dumpOSC] on the
// port, an [OSCroute] that strips the address root, [OSCroute]s by board and
// by connector, each stripping one part of the address, and the layout of
// PdPatch.
class PdExtendedGenerator
{
public:
    static QString text(const BoardSelections &boards, int port);
};
