/*
 * Takes the output through open, lost, closed and tried again, on times that the caller passes in,
 * and sends each outcome through tell, which drops a message equal to the last one.
 */
#include "midilink.h"

#include "midirtmidi.h"

namespace {

constexpr auto retryInterval = std::chrono::seconds(3);

} // namespace

MidiLink::MidiLink(RtMidiOutput &output)
    : output(output)
{
}

void MidiLink::open(Clock::time_point now)
{
    lastTry = now;
    std::string why;
    if (output.open(why))
        tell(true, "MIDI port \"ZINTO\" open");
    else
        tell(false, "MIDI unavailable: " + why);
}

void MidiLink::poll(Clock::time_point now)
{
    if (output.isOpen()) {
        if (!output.lost())
            return;
        output.close();
        // Counted from the loss, so the first new attempt waits a full interval and does not come
        // with the next poll.
        lastTry = now;
        tell(false, "MIDI lost: the JACK server ended; trying again every 3 s");
        return;
    }
    if (now - lastTry >= retryInterval)
        open(now);
}

void MidiLink::tell(bool available, const std::string &message)
{
    // The same reason again (still no server) is not news.
    if (message == told)
        return;
    told = message;
    if (onChange)
        onChange(available, message);
}
