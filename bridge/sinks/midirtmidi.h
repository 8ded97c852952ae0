#pragma once

#include "midioutput.h"

#include <atomic>
#include <memory>
#include <string>

class RtMidiOut;
struct _jack_client;

// The MIDI sink's port through RtMidi: a virtual output port named "ZINTO"
// on ALSA's sequencer where it exists, else on a running JACK server. On
// JACK a client of its own watches the server, which may end under the port.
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
    void close();
    bool isOpen() const { return port != nullptr; }
    // True once the JACK server of the open port has ended.
    bool lost() const { return serverGone; }
    void send(const MidiMessage &message) override;

private:
    static void serverEnded(void *self);

    Service service;
    std::unique_ptr<RtMidiOut> port;
    _jack_client *watch = nullptr;
    std::atomic<bool> serverGone{false};
    // RtMidi's latest error, kept by its error callback.
    std::string lastError;
};
