#include "midirtmidi.h"

#include <RtMidi.h>

#include <unistd.h>

namespace {

const char *const portName = "ZINTO";

void keepError(RtMidiError::Type, const std::string &text, void *lastError)
{
    *static_cast<std::string *>(lastError) = text;
}

} // namespace

RtMidiOutput::RtMidiOutput() = default;
RtMidiOutput::~RtMidiOutput() = default;

bool RtMidiOutput::open(std::string &error)
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::string tried;
    for (RtMidi::Api api : apis) {
        // Without the sequencer device ALSA fails only after printing its own
        // complaint; containers have none.
        if (api == RtMidi::LINUX_ALSA && ::access("/dev/snd/seq", R_OK | W_OK) != 0)
            continue;
        if (api != RtMidi::LINUX_ALSA && api != RtMidi::UNIX_JACK)
            continue;
        tried += (tried.empty() ? "" : ", ") + RtMidi::getApiDisplayName(api);
        try {
            auto candidate = std::make_unique<RtMidiOut>(api, portName);
            lastError.clear();
            candidate->setErrorCallback(keepError, &lastError);
            candidate->openVirtualPort(portName);
            if (lastError.empty()) {
                port = std::move(candidate);
                return true;
            }
        } catch (const RtMidiError &e) {
            lastError = e.getMessage();
        }
    }
    error = tried.empty() ? "no ALSA sequencer and no JACK support"
                          : "no virtual port on " + tried + (lastError.empty() ? "" : ": " + lastError);
    return false;
}

void RtMidiOutput::send(const MidiMessage &message)
{
    if (port)
        port->sendMessage(message.data(), message.size());
}
