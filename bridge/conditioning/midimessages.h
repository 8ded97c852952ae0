#pragma once

#include "conditionrange.h"

#include <array>
#include <cstddef>

// One MIDI channel message of three bytes.
using MidiMessage = std::array<unsigned char, 3>;

// channel 1 to 16; numbers and values 0 to 127.
MidiMessage controlChange(int channel, int controller, int value);
MidiMessage noteOn(int channel, int note, int velocity);
MidiMessage noteOff(int channel, int note);

// A value's place in its range as a controller value: 0 to 127, or 0 to
// 16383 for 14 bits; rounded, and clamped to the range's ends.
int controllerValue(double value, ConditionRange range, bool fourteenBit);
// Whether an on/off value is on: in the upper half of its range.
bool noteIsOn(double value, ConditionRange range);
