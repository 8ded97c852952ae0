/*
 * Ties playback and recording into the bridge's start and routes their news to its outputs.
 * Playback is opened first, because starting a recording asks the player for its format version
 * and set-up. Recording then replaces each device by a tap that shares one recorder. The player
 * and recorder pointers stay null without their option or after a failure, and the later steps
 * test them instead of the options.
 */
#include "recordingsession.h"

#include "lineoutput.h"
#include "recorder.h"
#include "recordingformat.h"
#include "recordingheader.h"
#include "recordingplayer.h"
#include "recordingtap.h"
#include "statusstream.h"
#include "zintoosc.h"

#include <sys/stat.h>

namespace {

// Whether two files are one: by device and inode, so that another spelling
// of its path or a link to it does not hide it.
bool sameFile(const struct stat &file, const struct stat &other)
{
    return file.st_dev == other.st_dev && file.st_ino == other.st_ino;
}

// Why recording into path would overwrite what the bridge reads or writes
// as it runs: the recording it plays, its set-up or conditioning file, its
// own output. Empty when nothing.
std::string overwrittenBy(const std::string &path, const RecordingOptions &options)
{
    // A path that cannot be examined, such as one with no file yet, has nothing to overwrite.
    struct stat file, other;
    if (::stat(path.c_str(), &file) != 0)
        return {};
    for (const auto &[input, option] : {std::pair{&options.replay, "--replay"}, std::pair{&options.setup, "--setup"},
                                        std::pair{&options.config, "--config"}}) {
        if (!input->empty() && ::stat(input->c_str(), &other) == 0 && sameFile(file, other))
            return std::string("it is the file of ") + option;
    }
    // Catches a redirected stream: with --record out.rec and standard output sent to out.rec,
    // descriptor 1 has the same device and inode.
    for (const auto &[fd, name] : {std::pair{1, "output"}, std::pair{2, "error"}}) {
        if (::fstat(fd, &other) == 0 && sameFile(file, other))
            return std::string("it is the bridge's standard ") + name;
    }
    return {};
}

} // namespace

// options is kept by reference, so the caller's object must outlive the session.
RecordingSession::RecordingSession(const RecordingOptions &options,
                                   std::vector<std::pair<std::string, std::string>> simulate, int rateHz)
    : options(options), simulate(std::move(simulate)), rateHz(rateHz)
{
}

// Defined here, where the player's type is complete; the header only declares it, and unique_ptr
// needs the whole type to delete it.
RecordingSession::~RecordingSession() = default;

bool RecordingSession::openPlayback(std::string &error)
{
    if (options.replay.empty())
        return true;
    std::unique_ptr<Playback> played = makePlayback(options.replay, options.loop, options.speed, error);
    if (!played || !checkRecordingHeader(options.replay, played->header(), error))
        return false;
    player = std::make_unique<RecordingPlayer>(std::move(played));
    return true;
}

bool RecordingSession::record(std::vector<std::unique_ptr<HidDevice>> &devices, std::string &error)
{
    if (options.record.empty())
        return true;
    const std::string overwritten = overwrittenBy(options.record, options);
    if (!overwritten.empty()) {
        error = "cannot record into " + options.record + ": " + overwritten;
        return false;
    }
    const std::string setup = recordedSetup(error);
    // An empty set-up is valid, so failure shows only in error, which must therefore be empty when
    // record() is called.
    if (!error.empty())
        return false;
    // A played recording decides before the device count: version 1 stays version 1. Otherwise one
    // device gives version 1, while two, or none because boards are found later, give the version
    // with board numbers.
    const bool oneBoard = player ? player->playback().version() < recording::boardsVersion : devices.size() == 1;
    auto started = std::make_shared<Recorder>(options.record,
                                              oneBoard ? recording::oneBoardVersion : recording::boardsVersion);
    if (!started->start(recordingHeader(ZINTO_VERSION, setup), error))
        return false;
    recorder = std::move(started);
    for (std::unique_ptr<HidDevice> &device : devices)
        device = std::make_unique<RecordingTap>(std::move(device), recorder);
    return true;
}

RecordingSession::Maker RecordingSession::recorded(Maker maker) const
{
    if (!recorder)
        return maker;
    // The returned maker holds its own share of the recorder and not the session. It has to be
    // requested after record(), since an earlier call returns maker unwrapped.
    return [maker = std::move(maker), recorder = recorder](const std::string &path) -> std::unique_ptr<HidDevice> {
        return std::make_unique<RecordingTap>(maker(path), recorder);
    };
}

std::string RecordingSession::recordedSetup(std::string &error) const
{
    // Simulated boards win over a --setup file, and that over the played recording.
    if (!simulate.empty())
        return simulatedSetup(simulate, rateHz);
    if (!options.setup.empty())
        return setupFromFile(options.setup, error);
    return player ? setupOfRecording(player->playback().header()) : std::string();
}

std::string RecordingSession::startupLines() const
{
    std::string lines;
    if (player)
        lines += "Playing " + options.replay + ", " + describeRecording(player->playback().header()) + ".\n";
    if (recorder)
        lines += "Recording into " + options.record + ".\n";
    return lines;
}

void RecordingSession::connect(ZintoOSC &bridge, LineOutput &err, StatusStream *status)
{
    if (player) {
        if (status)
            status->replaying(options.replay, player->playback().header(), options.loop, options.speed);
        // Told on the player's thread; the sinks hear it on the pipeline's.
        player->playback().onEnd = [this, &bridge, &err, status](const std::string &message, bool fault) {
            // message is a reference that may end with this call, so the posted function carries a
            // copy.
            bridge.post([this, &bridge, &err, status, message, fault] {
                if (fault)
                    bridge.handle(BoardEvent::failure(message));
                else
                    err.write("ZintoOSC: " + message);
                if (status)
                    status->replayEnded(options.replay, message, fault);
            });
        };
    }
    if (!recorder)
        return;
    // Captures status by value, because copies of tell run after connect() has returned.
    const auto tell = [&bridge, status](const Recorder::Progress &progress) {
        if (!progress.stopped.empty())
            bridge.handle(BoardEvent::failure(progress.stopped));
        if (status)
            status->recording(progress.file, progress.seconds, progress.bytes, progress.stopped);
    };
    // At once, so that a watching program shows the recording from its start.
    tell(recorder->progress());
    recorder->onProgress = [&bridge, tell](const Recorder::Progress &progress) {
        bridge.post([tell, progress] { tell(progress); });
    };
}

void RecordingSession::play(Dispatcher &dispatcher)
{
    if (player)
        player->start(dispatcher, recorder);
}
