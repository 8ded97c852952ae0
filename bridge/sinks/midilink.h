#pragma once

#include "sink.h"

#include <functional>
#include <string>

class RtMidiOutput;

// Keeps the MIDI port there while the bridge runs: from the reader loop's
// tick it notices a JACK server that ended under the port, and tries to open
// the port again every three seconds while it is away (also when it was
// unavailable at start), so that a restarted server gets its "ZINTO" port
// back. The MIDI sink sends nothing meanwhile.
class MidiLink : public Sink
{
public:
    explicit MidiLink(RtMidiOutput &output);

    // Opens the port now; told through onChange either way.
    void open(Clock::time_point now);

    void sensorValues(const Sensor &, const std::vector<float> &) override {}
    void tick(Clock::time_point now, const Counts &counts) override;

    // The port came or went: available, and a line that says so (with the
    // reason when it is not); once per change, and once at open().
    std::function<void(bool available, const std::string &message)> onChange;

private:
    void tell(bool available, const std::string &message);

    RtMidiOutput &output;
    Clock::time_point lastTry;
    std::string told;
};
