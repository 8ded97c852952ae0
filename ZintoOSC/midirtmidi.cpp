#include "midirtmidi.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <unistd.h>

namespace {

const char *const portName = "ZINTO";

void quiet(const char *)
{
}

// Asks the JACK server for a client of its own before RtMidi tries: RtMidi
// and libjack would print a dozen lines each time no server runs. The
// bridge keeps libjack quiet from then on; its failures reach the user
// through RtMidi's errors.
bool jackServerRuns()
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_client_t *probe = jack_client_open("ZINTO-probe", JackNoStartServer, nullptr);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

void keepError(RtMidiError::Type, const std::string &text, void *lastError)
{
    *static_cast<std::string *>(lastError) = text;
}

// The port on one service, or null with lastError set. RtMidi reports
// through the callback from then on, instead of printing and throwing.
std::unique_ptr<RtMidiOut> openPort(RtMidi::Api api, std::string &lastError)
{
    lastError.clear();
    try {
        auto port = std::make_unique<RtMidiOut>(api, portName);
        port->setErrorCallback(keepError, &lastError);
        port->openVirtualPort(portName);
        if (lastError.empty())
            return port;
    } catch (const RtMidiError &e) {
        lastError = e.getMessage();
    }
    return nullptr;
}

} // namespace

RtMidiOutput::RtMidiOutput(Service service)
    : service(service)
{
}

RtMidiOutput::~RtMidiOutput() = default;

bool RtMidiOutput::open(std::string &error)
{
    std::string reasons;
    auto tryService = [&](RtMidi::Api api, const char *name, bool available, const char *absent) {
        std::string reason = absent;
        if (available) {
            port = openPort(api, lastError);
            if (port)
                return true;
            reason = lastError;
        }
        reasons += (reasons.empty() ? "" : "; ") + (available ? std::string(name) + ": " + reason : reason);
        return false;
    };
    // Without the sequencer device ALSA fails only after printing its own
    // complaint; containers have none.
    if (service != Service::Jack
        && tryService(RtMidi::LINUX_ALSA, "ALSA", ::access("/dev/snd/seq", R_OK | W_OK) == 0, "no ALSA sequencer"))
        return true;
    if (service != Service::Alsa && tryService(RtMidi::UNIX_JACK, "JACK", jackServerRuns(), "no JACK server"))
        return true;
    error = reasons;
    return false;
}

void RtMidiOutput::send(const MidiMessage &message)
{
    if (port)
        port->sendMessage(message.data(), message.size());
}
