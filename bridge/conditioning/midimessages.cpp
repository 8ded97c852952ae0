/*
 * Builds three-byte MIDI messages and turns values into controller steps or an on/off state, both
 * by way of the value's place in its range.
 */
#include "midimessages.h"

#include <algorithm>
#include <cmath>

namespace {

unsigned char status(int kind, int channel)
{
    return static_cast<unsigned char>(kind | ((channel - 1) & 0x0F));
}

unsigned char dataByte(int value)
{
    // A set top bit would mark a status byte, so only seven bits pass.
    return static_cast<unsigned char>(value & 0x7F);
}

double position(double value, ConditionRange range)
{
    const double span = range.high - range.low;
    // Neither case has a place between 0 and 1, and rounding NaN gives no defined integer.
    if (span == 0.0 || std::isnan(value))
        return 0.0;
    // Falling ranges work too: 7.5 in 10 to 0 gives -2.5 / -10 = 0.25.
    return std::clamp((value - range.low) / span, 0.0, 1.0);
}

} // namespace

MidiMessage controlChange(int channel, int controller, int value)
{
    return {status(0xB0, channel), dataByte(controller), dataByte(value)};
}

MidiMessage noteOn(int channel, int note, int velocity)
{
    return {status(0x90, channel), dataByte(note), dataByte(velocity)};
}

MidiMessage noteOff(int channel, int note)
{
    return {status(0x80, channel), dataByte(note), 0};
}

int controllerValue(double value, ConditionRange range, bool fourteenBit)
{
    const int top = fourteenBit ? 16383 : 127;
    return int(std::lround(position(value, range) * top));
}

bool noteIsOn(double value, ConditionRange range)
{
    return position(value, range) >= 0.5;
}
