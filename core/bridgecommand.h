#pragma once

#include "modules.h"
#include "setup.h"

#include <QJsonObject>
#include <QStringList>

// The bridge's command line for a set-up, in one place: the window starts
// the bridge with it and starts it again whenever it comes out different.
class BridgeCommand
{
public:
    // conditioningFile: where the set-up's conditioning was written for the
    // bridge; empty when it could not be written (the values go out as
    // read). With simulate and at least one module chosen, the simulated
    // board plays the selection at the rate the board would keep.
    static QStringList arguments(const Modules &modules, const Setup &setup, bool simulate,
                                 const QString &conditioningFile);
    // Whether a conditioning configuration assigns any channel to MIDI.
    static bool usesMidi(const QJsonObject &conditioning);
};
