#include "loopseam.h"

#include <algorithm>
#include <cmath>

namespace {

// A board's mean interval between reports; none below two reports.
bool period(long reports, std::uint64_t first, std::uint64_t last, double &interval)
{
    if (reports < 2)
        return false;
    interval = double(last - first) / double(reports - 1);
    return true;
}

} // namespace

void LoopSeam::clear()
{
    boards.fill(Span{});
    fastest = Span{};
    mostReports = 0;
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
        // Its number may name another board later in the pass.
        fold(board);
        board = Span{};
        break;
    case recording::RecordKind::Opened:
        break;
    }
}

void LoopSeam::fold(const Span &span)
{
    mostReports = std::max(mostReports, span.reports);
    double interval = 0;
    double fastestInterval = 0;
    if (period(span.reports, span.first, span.last, interval)
        && (!period(fastest.reports, fastest.first, fastest.last, fastestInterval) || interval < fastestInterval))
        fastest = span;
}

std::uint64_t LoopSeam::pause(std::uint64_t firstMicros, std::uint64_t lastMicros, double frameMicros) const
{
    LoopSeam all = *this;
    for (const Span &board : boards)
        all.fold(board);
    // The fastest board's own interval across the seam: the time from its
    // last report to the pass's end, the pause, then the time from the
    // pass's start to its first report.
    double pause = 0;
    double interval = 0;
    const Span &f = all.fastest;
    if (period(f.reports, f.first, f.last, interval))
        pause = std::max(0.0, interval - double(f.first - firstMicros) - double(lastMicros - f.last));
    const double span = double(lastMicros - firstMicros);
    pause = std::max(pause, double(std::max(1L, all.mostReports)) * frameMicros - span);
    return std::uint64_t(std::ceil(pause));
}
