#pragma once

#include "recordingoptions.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HidDevice;
class LineOutput;
class Recorder;
class RecordingPlayer;
class Dispatcher;
class StatusStream;
class ZintoOSC;

// What --replay and --record add to the bridge program: the recording
// played in place of the boards, the recorder wrapped around each board's
// device, the lines they print at start and how they report to the
// bridge's outputs.
class RecordingSession
{
public:
    using Maker = std::function<std::unique_ptr<HidDevice>(const std::string &path)>;

    // simulate and rateHz: the simulated boards (labels and module names, as
    // --simulate takes them), whose set-up a recording keeps; none when empty.
    RecordingSession(const RecordingOptions &options, std::vector<std::pair<std::string, std::string>> simulate,
                     int rateHz);
    ~RecordingSession();

    // With --replay: opens the recording to play; false with error when it
    // cannot be played. Without: true.
    bool openPlayback(std::string &error);
    bool playing() const { return player != nullptr; }
    // With --record: starts the recording and wraps each of devices (the
    // boards read from the start; none: every board found, see recorded)
    // in its recorder stage; false with error when it cannot start. The
    // recording is of version 1 when it can only hold one board: one device,
    // or a played recording of version 1.
    bool record(std::vector<std::unique_ptr<HidDevice>> &devices, std::string &error);
    // maker, with each device it makes recorded when there is a recording.
    Maker recorded(Maker maker) const;

    // The lines after the start-up line (none without these options).
    std::string startupLines() const;
    // Reports to standard error (err), the bridge's sinks and, when there is
    // one, the status stream; these outlive the session's devices.
    void connect(ZintoOSC &bridge, LineOutput &err, StatusStream *status);
    // With --replay: plays into dispatcher from now on (after connect).
    void play(Dispatcher &dispatcher);

private:
    // The set-up a recording keeps: the simulated board's, the --setup
    // file's or the played recording's; empty when none is known.
    std::string recordedSetup(std::string &error) const;

    const RecordingOptions &options;
    const std::vector<std::pair<std::string, std::string>> simulate;
    const int rateHz;
    std::unique_ptr<RecordingPlayer> player;
    std::shared_ptr<Recorder> recorder;
};
