#pragma once

#include "recordingformat.h"
#include "recordingreader.h"

#include <array>
#include <cstdint>

// The pause between one pass of a looped recording and the next, from the
// pace of each board in the pass. Boards report side by side, so the
// records of all boards together come far closer than any one board's:
// the seam and the slowest a pass may be are counted board by board.
//
// The seam keeps the period of the fastest board that crosses it (one not
// removed during the pass): its first report of the next pass follows its
// last one after its mean interval, so no pause in the played stream is
// longer than that period (1 ms at 1,000 Hz). A slower board's reports
// across the seam come at most one of its periods and one of the fastest
// board's apart. In real time a pass with its seam
// lasts at least a USB frame for each report of its busiest board, so that
// a short recording looped fast never sends faster than a board could,
// nor spins.
class LoopSeam
{
public:
    LoopSeam() { clear(); }

    // A new pass begins: nothing counted.
    void clear();
    // The pass's records, in the order they are played.
    void count(const RecordingReader::Record &record);
    // The time from the pass's last record (at lastMicros) to the first
    // record of the next (the pass's first was at firstMicros), in the
    // recording's microseconds; frameMicros: a USB frame in the same
    // microseconds (1,000 times the speed).
    std::uint64_t pause(std::uint64_t firstMicros, std::uint64_t lastMicros, double frameMicros) const;

private:
    // A board's reports since its opening: how many, the first's and the
    // last's times.
    struct Span
    {
        long reports = 0;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };

    std::array<Span, recording::mostBoards> boards;
    // The most reports of one board removed during the pass.
    long removedReports = 0;
};
