#include "loopseam.h"

#include <algorithm>
#include <cmath>

void LoopSeam::clear()
{
    boards.fill(Span{});
    removedReports = 0;
}

void LoopSeam::count(const RecordingReader::Record &record)
{
    Span &board = boards[std::size_t(record.board)];
    switch (record.kind) {
    case recording::RecordKind::Report:
        if (board.reports++ == 0)
            board.first = record.micros;
        board.last = record.micros;
        break;
    case recording::RecordKind::Removed:
        // Gone before the seam, and its number may name another board
        // later in the pass: only its count is kept.
        removedReports = std::max(removedReports, board.reports);
        board = Span{};
        break;
    case recording::RecordKind::Opened:
        break;
    }
}

std::uint64_t LoopSeam::pause(std::uint64_t firstMicros, std::uint64_t lastMicros, double frameMicros) const
{
    // Of the boards that cross the seam, the fastest keeps its own interval
    // across it: the time from its last report to the pass's end, the
    // pause, then the time from the pass's start to its first report.
    long mostReports = removedReports;
    double fastest = -1;
    double pause = 0;
    for (const Span &board : boards) {
        mostReports = std::max(mostReports, board.reports);
        if (board.reports < 2)
            continue;
        const double interval = double(board.last - board.first) / double(board.reports - 1);
        if (fastest < 0 || interval < fastest) {
            fastest = interval;
            pause = std::max(0.0, interval - double(board.first - firstMicros) - double(lastMicros - board.last));
        }
    }
    const double span = double(lastMicros - firstMicros);
    pause = std::max(pause, double(std::max(1L, mostReports)) * frameMicros - span);
    return std::uint64_t(std::ceil(pause));
}
