#pragma once

#include "boardevent.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Who runs the pipeline, and when. The pipeline is not thread-safe; the
// boards' readers, each on a thread of its own, and other threads (a
// sender's failure, a recording played) hand it events here. One lock
// decides for each event whether it runs now or waits:
//  - A board's event runs at once on its reader's thread when nothing runs
//    and nothing waits: a hop to another thread would cost each report a
//    wake-up, tens of microseconds at the median and milliseconds at worst.
//  - Otherwise it waits, and run()'s thread runs what waits in the order
//    pushed. As nothing runs at once while anything waits, no event
//    overtakes one pushed before it, of its board or another.
//  - Work always waits: it runs on run()'s thread.
//  - Reports beyond `limit` waiting are dropped and counted rather than
//    kept (a pipeline that cannot keep up must not grow without bound); the
//    other events are always kept.
// push() never waits for the turn, so it may be called from anywhere, a
// handler included (its event then waits for the turn to end): no caller
// can deadlock on it.
//
// The tick runs on run()'s thread on a clock of its own: at most every
// busyTick, at least every idleTick, and busyTick after the last tick once
// a report came, so that what a report leaves due goes out within
// busyTick. Ticks and events never overlap either.
class Dispatcher
{
public:
    using Clock = BoardEvent::Clock;
    using Handler = std::function<void(const BoardEvent &)>;
    using Ticker = std::function<void(Clock::time_point)>;

    static constexpr Clock::duration busyTick = std::chrono::milliseconds(1);
    static constexpr Clock::duration idleTick = std::chrono::milliseconds(100);

    // handler and ticker: what runs in the turn, fixed for the dispatcher's life.
    Dispatcher(Handler handler, Ticker ticker, std::size_t limit = 65536);
    Dispatcher(const Dispatcher &) = delete;
    Dispatcher &operator=(const Dispatcher &) = delete;

    // From any thread, at any time: before run() and after it, events wait.
    void push(BoardEvent event);
    // Runs what waits, ticks, and opens the direct hand-over, on the calling
    // thread until stop(); returns once no event runs on another thread.
    void run();
    // Ends run() within its pass, from any thread, also before run() has begun.
    void stop();
    // Reports dropped since the start.
    long dropped() const;

private:
    // Runs the events waiting and, when it is due, a tick; lock is held
    // on entry and on return, and the turn is this thread's in between.
    void runTurn(std::unique_lock<std::mutex> &lock);

    const Handler handler;
    const Ticker ticker;
    const std::size_t limit;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<BoardEvent> waiting;
    long droppedReports = 0;
    // run() runs and has not been told to stop: events may run at once.
    bool open = false;
    bool stopped = false;
    // Someone runs the pipeline: an event or a tick.
    bool busy = false;
    // run()'s thread waits for the turn to end.
    bool runWaits = false;
    // A report came since the last tick: the next is due busyTick after it.
    bool reported = false;
    Clock::time_point lastTick;
};
