#pragma once

#include "midioutput.h"

#include <memory>
#include <string>

class RtMidiOut;

// The MIDI sink's port through RtMidi: a virtual output port named "ZINTO"
// on ALSA's sequencer where it exists, else on a running JACK server.
class RtMidiOutput : public MidiOutput
{
public:
    enum class Service { Any, Alsa, Jack };

    explicit RtMidiOutput(Service service = Service::Any);
    ~RtMidiOutput() override;
    RtMidiOutput(const RtMidiOutput &) = delete;
    RtMidiOutput &operator=(const RtMidiOutput &) = delete;

    // False with a one-line reason when neither service takes the port.
    bool open(std::string &error);
    void send(const MidiMessage &message) override;

private:
    Service service;
    std::unique_ptr<RtMidiOut> port;
    // RtMidi's latest error, kept by its error callback.
    std::string lastError;
};
