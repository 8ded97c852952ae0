#pragma once

#include "selection.h"

#include <QString>

// The receiver patch for Pd vanilla, from objects built into Pd 0.51 and
// later. [oscparse] turns "/zinto/left/A0-Sound 0.5" into the list
// "zinto left A0-Sound 0.5"; after [list trim] each [route] strips one word:
// one per part of the address root, then one by board name (for a named
// board) and one by connector, which sends a connector's values on as a list
// (a single float for one value), so one-value connectors feed a number box
// and the others an [unpack] (the layout of PdPatch).
class PdVanillaGenerator
{
public:
    static QString text(const BoardSelections &boards, int port);
};
