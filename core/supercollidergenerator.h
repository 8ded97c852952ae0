#pragma once

#include "selection.h"

#include <QString>

// The SuperCollider receiver for every board's selection: one OSC responder
// per connector address ("/zinto/A0-Sound", "/zinto/left/A0-Sound"), which keeps the latest values in ~zinto for user code
// and posts the connectors that sent once a second.
class SuperColliderGenerator
{
public:
    static QString text(const BoardSelections &boards, int port);
};
