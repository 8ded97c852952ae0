#pragma once

#include "selection.h"

class Modules;
class Setup;

// Every board of a set-up with its name and the connectors used on it, in
// the set-up's order: what the receivers cover. A set-up of one unnamed
// board gives that board alone, whose receivers are those of one board.
BoardSelections boardSelections(const Modules &catalogue, const Setup &setup);
