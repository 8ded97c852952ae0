#include "midirtmidi.h"

#include <RtMidi.h>
#include <jack/jack.h>

#include <unistd.h>

namespace {

const char *const portName = "ZINTO";

void quiet(const char *)
{
}

// A client of the bridge's own on the JACK server, or null when none runs.
// Asked before RtMidi tries: RtMidi and libjack would print a dozen lines
// each time no server runs. The bridge keeps libjack quiet from then on; its
// failures reach the user through RtMidi's errors.
jack_client_t *jackClient()
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    return jack_client_open("ZINTO-watch", JackNoStartServer, nullptr);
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

RtMidiOutput::~RtMidiOutput()
{
    close();
}

void RtMidiOutput::serverEnded(void *self)
{
    static_cast<RtMidiOutput *>(self)->serverGone = true;
}

void RtMidiOutput::close()
{
    port.reset();
    if (watch)
        jack_client_close(watch);
    watch = nullptr;
    serverGone = false;
}

bool RtMidiOutput::open(std::string &error)
{
    close();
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
    if (service != Service::Alsa) {
        watch = jackClient();
        if (watch) {
            // Told on a thread of libjack's; the reader looks at the flag.
            jack_on_shutdown(watch, serverEnded, this);
            if (jack_activate(watch) != 0) {
                jack_client_close(watch);
                watch = nullptr;
            }
        }
        if (tryService(RtMidi::UNIX_JACK, "JACK", watch != nullptr, "no JACK server"))
            return true;
    }
    close();
    error = reasons;
    return false;
}

void RtMidiOutput::send(const MidiMessage &message)
{
    if (port)
        port->sendMessage(message.data(), message.size());
}
