#pragma once

#include "recordingoptions.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class HidDevice;
class LineOutput;
class PlaybackDevice;
class RecordingTap;
class StatusStream;
class ZintoOSC;

// What --replay and --record add to the bridge program: the recording
// played as the device, the recorder wrapped around the device, the lines
// they print at start and how they report to the bridge's outputs.
class RecordingSession
{
public:
    // simulate and rateHz: the simulated board (labels and module names, as
    // --simulate takes them), whose set-up a recording keeps; none when empty.
    RecordingSession(const RecordingOptions &options, std::vector<std::pair<std::string, std::string>> simulate,
                     int rateHz)
        : options(options), simulate(std::move(simulate)), rateHz(rateHz)
    {
    }

    // The device of --replay, or null (error set when it failed).
    std::unique_ptr<HidDevice> playback(std::string &error);
    // With --record: device wrapped in the recorder, the recording started;
    // null with error when it cannot start. Without: device itself.
    std::unique_ptr<HidDevice> record(std::unique_ptr<HidDevice> device, std::string &error);

    // The lines after the start-up line (none without these options).
    std::string startupLines() const;
    // Reports to standard error (err), the bridge's sinks and, when there is
    // one, the status stream; these outlive the session's devices.
    void connect(ZintoOSC &bridge, LineOutput &err, StatusStream *status);

private:
    // The set-up a recording keeps: the simulated board's, the --setup
    // file's or the played recording's; empty when none is known.
    std::string recordedSetup(std::string &error) const;

    const RecordingOptions &options;
    const std::vector<std::pair<std::string, std::string>> simulate;
    const int rateHz;
    PlaybackDevice *player = nullptr;
    RecordingTap *tap = nullptr;
};
