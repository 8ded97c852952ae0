#pragma once

#include "selection.h"

#include <QString>

// The SuperCollider receiver for a selection: one OSC responder per
// connector address, which keeps the latest values in ~zinto for user code
// and posts the connectors that sent once a second.
class SuperColliderGenerator
{
public:
    static QString text(const Selection &selection, int port);
};
