#pragma once

#include "playback.h"
#include "recordedboards.h"

#include <atomic>
#include <memory>
#include <thread>

class Recorder;
class Dispatcher;

// Plays a recording in place of the boards, on a thread of its own: each
// record, when it is due, goes to the pipeline's dispatcher as the events of
// the board it came from, as that board's reader would hand them over.
class RecordingPlayer
{
public:
    explicit RecordingPlayer(std::unique_ptr<Playback> playback);
    ~RecordingPlayer();
    RecordingPlayer(const RecordingPlayer &) = delete;
    RecordingPlayer &operator=(const RecordingPlayer &) = delete;

    Playback &playback() { return *played; }
    // Plays into dispatcher from now on, until the player goes. With a recorder
    // (a recording recorded again), every record played is also recorded,
    // with the same board numbers.
    void start(Dispatcher &dispatcher, std::shared_ptr<Recorder> recorder);

private:
    void run(Dispatcher &dispatcher);
    void record(const RecordingReader::Record &record);

    std::unique_ptr<Playback> played;
    std::shared_ptr<Recorder> recorder;
    RecordedBoards boards;
    std::atomic<bool> running{true};
    std::thread thread;
};
