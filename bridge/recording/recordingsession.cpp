#include "recordingsession.h"

#include "lineoutput.h"
#include "playbackdevice.h"
#include "recordingheader.h"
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
    struct stat file, other;
    if (::stat(path.c_str(), &file) != 0)
        return {};
    for (const auto &[input, option] : {std::pair{&options.replay, "--replay"}, std::pair{&options.setup, "--setup"},
                                        std::pair{&options.config, "--config"}}) {
        if (!input->empty() && ::stat(input->c_str(), &other) == 0 && sameFile(file, other))
            return std::string("it is the file of ") + option;
    }
    for (const auto &[fd, name] : {std::pair{1, "output"}, std::pair{2, "error"}}) {
        if (::fstat(fd, &other) == 0 && sameFile(file, other))
            return std::string("it is the bridge's standard ") + name;
    }
    return {};
}

} // namespace

std::unique_ptr<HidDevice> RecordingSession::playback(std::string &error)
{
    if (options.replay.empty())
        return nullptr;
    std::unique_ptr<PlaybackDevice> device = makePlaybackDevice(options.replay, options.loop, options.speed, error);
    if (device && !checkRecordingHeader(options.replay, device->header(), error))
        return nullptr;
    player = device.get();
    return device;
}

std::unique_ptr<HidDevice> RecordingSession::record(std::unique_ptr<HidDevice> device, std::string &error)
{
    if (options.record.empty())
        return device;
    const std::string overwritten = overwrittenBy(options.record, options);
    if (!overwritten.empty()) {
        error = "cannot record into " + options.record + ": " + overwritten;
        return nullptr;
    }
    const std::string setup = recordedSetup(error);
    if (!error.empty())
        return nullptr;
    auto recorder = std::make_unique<RecordingTap>(std::move(device), options.record);
    if (!recorder->start(recordingHeader(ZINTO_VERSION, setup), error))
        return nullptr;
    tap = recorder.get();
    return recorder;
}

std::string RecordingSession::recordedSetup(std::string &error) const
{
    if (!simulate.empty())
        return simulatedSetup(simulate, rateHz);
    if (!options.setup.empty())
        return setupFromFile(options.setup, error);
    return player ? setupOfRecording(player->header()) : std::string();
}

std::string RecordingSession::startupLines() const
{
    std::string lines;
    if (player)
        lines += "Playing " + options.replay + ", " + describeRecording(player->header()) + ".\n";
    if (tap)
        lines += "Recording into " + options.record + ".\n";
    return lines;
}

void RecordingSession::connect(ZintoOSC &bridge, LineOutput &err, StatusStream *status)
{
    if (player) {
        if (status)
            status->replaying(options.replay, player->header(), options.loop, options.speed);
        // Told on the reader's thread; the sinks hear it on the pipeline's.
        player->onEnd = [this, &bridge, &err, status](const std::string &message, bool fault) {
            bridge.post([this, &bridge, &err, status, message, fault] {
                if (fault)
                    bridge.failure(message);
                else
                    err.write("ZintoOSC: " + message);
                if (status)
                    status->replayEnded(options.replay, message, fault);
            });
        };
    }
    if (!tap)
        return;
    const auto tell = [&bridge, status](const RecordingTap::Progress &progress) {
        if (!progress.stopped.empty())
            bridge.failure(progress.stopped);
        if (status)
            status->recording(progress.file, progress.seconds, progress.bytes, progress.stopped);
    };
    // At once, so that a watching program shows the recording from its start.
    tell(tap->progress());
    tap->onProgress = [&bridge, tell](const RecordingTap::Progress &progress) {
        bridge.post([tell, progress] { tell(progress); });
    };
}
