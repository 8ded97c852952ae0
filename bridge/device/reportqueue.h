#pragma once

#include "boardevent.h"

#include <condition_variable>
#include <deque>
#include <mutex>

// The hand-over from the boards' readers, each on a thread of its own, to
// the one thread that runs the pipeline, so that every sink is called from
// that thread alone. Reports beyond `limit` waiting are dropped and counted
// rather than kept: a pipeline that cannot keep up must not grow without
// bound; the boards' other events are always kept.
class ReportQueue
{
public:
    explicit ReportQueue(std::size_t limit = 65536);

    void push(BoardEvent event);
    // Moves every waiting event into out (in the order pushed), waiting at
    // most timeout for the first; false when none came.
    bool take(std::deque<BoardEvent> &out, BoardEvent::Clock::duration timeout);
    // Reports dropped since the start.
    long dropped() const;

private:
    const std::size_t limit;
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::deque<BoardEvent> waiting;
    long droppedReports = 0;
};
