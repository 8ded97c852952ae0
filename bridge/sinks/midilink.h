#pragma once

#include <chrono>
#include <functional>
#include <string>

class RtMidiOutput;

// Keeps the MIDI port there while the bridge runs: polled from the reader
// loop's tick (a tick hook of the pipeline), it notices a JACK server that ended under the port, and tries to open
// the port again every three seconds while it is away (also when it was
// unavailable at start), so that a restarted server gets its "ZINTO" port
// back. The MIDI sink sends nothing meanwhile.
class MidiLink
{
public:
    using Clock = std::chrono::steady_clock;

    explicit MidiLink(RtMidiOutput &output);

    // Opens the port now; told through onChange either way.
    void open(Clock::time_point now);

    // Notices a lost port, and reopens one that is away when it is time to.
    void poll(Clock::time_point now);

    // The port came or went: available, and a line that says so (with the
    // reason when it is not); once per change, and once at open().
    std::function<void(bool available, const std::string &message)> onChange;

private:
    void tell(bool available, const std::string &message);

    RtMidiOutput &output;
    Clock::time_point lastTry;
    std::string told;
};
