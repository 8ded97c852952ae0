#pragma once

#include "midimessages.h"

// Where the MIDI sink's messages go: a port of the system's MIDI service
// (the RtMidi adapter), or a recorder in tests.
class MidiOutput
{
public:
    virtual ~MidiOutput() = default;
    virtual void send(const MidiMessage &message) = 0;
};
