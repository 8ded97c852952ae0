#pragma once

#include "boardevent.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>

// The hand-over from the boards' readers, each on a thread of its own, to
// the pipeline. Once the pipeline hands over its handler, a board's events
// are handled at once on its reader's thread (the handler takes the
// pipeline's turn, so that no two sinks' calls overlap): a hop to another
// thread would cost each report a wake-up, tens of microseconds at the
// median and milliseconds at worst. Work for the pipeline's thread, and
// events before the handler is set, wait here; reports beyond `limit`
// waiting are dropped and counted rather than kept: a pipeline that cannot
// keep up must not grow without bound; the boards' other events are always
// kept.
class ReportQueue
{
public:
    using Handler = std::function<void(const BoardEvent &)>;

    explicit ReportQueue(std::size_t limit = 65536);

    void push(BoardEvent event);
    // From now on, board events go to handler on the pusher's thread (work
    // still waits); an empty handler makes them wait again.
    void handleDirectly(Handler handler);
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
    Handler handler;
    std::atomic<bool> direct{false};
};
