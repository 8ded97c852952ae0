#pragma once

#include "recordingwriter.h"

#include <bitset>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

// One recording that every board's reader writes into, each from its own
// thread: records go to the file in the order they arrive, stamped with
// the moment they arrive (so times never run backwards), one write() each.
// A write that fails stops the recording, never the boards' reads.
class Recorder
{
public:
    using Clock = std::chrono::steady_clock;

    struct Progress
    {
        std::string file;
        double seconds = 0;
        std::uint64_t bytes = 0;
        // Why the recording stopped; empty while it runs.
        std::string stopped;
    };

    // version: recording::oneBoardVersion for the reports of one board,
    // boardsVersion for several (each record with its board's number).
    Recorder(std::string file, std::uint16_t version);

    // Starts the recording (see RecordingWriter::open).
    bool start(const std::string &header, std::string &error);

    // Told from a writing thread, about once a second while the recording
    // runs and once when it stops.
    std::function<void(const Progress &)> onProgress;
    // Where the recording stands now.
    Progress progress() const;

    // A number for the board at path, written with it as Opened: the
    // lowest free one; -1 when every number is in use (the board is then
    // not recorded). Always 0 for a recording of one board.
    int addBoard(const std::string &path);
    // The board numbered so (0 to 255) opened at path; a recording played
    // again keeps its numbers.
    void opened(int board, const std::string &path);
    // A read of the board, now.
    void report(int board, const unsigned char *data, std::size_t length);
    // The board is gone for good; its number is free again.
    void removed(int board);
    // Tells the progress when it is due; from any thread that writes.
    void poll();

private:
    // Under the lock.
    void bind(int board, const std::string &path);
    void write(recording::RecordKind kind, int board, const unsigned char *data, std::size_t length);
    Progress progressAt(Clock::time_point now, const std::string &stopped = {}) const;
    void tellIfDue(Clock::time_point now);

    const std::string file;
    const std::uint16_t version;
    mutable std::mutex mutex;
    RecordingWriter writer;
    Clock::time_point started;
    Clock::time_point nextProgress;
    std::bitset<recording::mostBoards> inUse;
};
