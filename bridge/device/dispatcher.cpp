#include "dispatcher.h"

Dispatcher::Dispatcher(Handler handler, Ticker ticker, std::size_t limit)
    : handler(std::move(handler)), ticker(std::move(ticker)), limit(limit)
{
}

void Dispatcher::push(BoardEvent event)
{
    using Kind = BoardEvent::Kind;
    std::unique_lock<std::mutex> lock(mutex);
    // The first report since the last tick brings the next one nearer.
    bool wake = event.kind == Kind::Report && !reported;
    if (event.kind == Kind::Report)
        reported = true;
    if (open && !busy && waiting.empty() && event.kind != Kind::Work) {
        busy = true;
        lock.unlock();
        handler(event);
        lock.lock();
        busy = false;
        wake = wake || runWaits;
    } else if (event.kind == Kind::Report && waiting.size() >= limit) {
        ++droppedReports;
    } else {
        waiting.push_back(std::move(event));
        wake = true;
    }
    lock.unlock();
    // After the event ran: the wake-up costs the reader nothing before its
    // messages have left.
    if (wake)
        changed.notify_one();
}

void Dispatcher::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    open = !stopped;
    // The first tick at once, as the pipeline starts.
    lastTick = Clock::now() - idleTick;
    while (!stopped) {
        const Clock::time_point due = lastTick + (reported ? busyTick : idleTick);
        if (waiting.empty() && Clock::now() < due) {
            changed.wait_until(lock, due);
            continue;
        }
        if (busy) {
            runWaits = true;
            changed.wait(lock);
            continue;
        }
        runWaits = false;
        runTurn(lock);
    }
    // An event a reader runs now ends before run() does, so that what run()
    // ran for (the sinks) may go once it returns.
    runWaits = true;
    changed.wait(lock, [this] { return !busy; });
    runWaits = false;
}

void Dispatcher::runTurn(std::unique_lock<std::mutex> &lock)
{
    busy = true;
    std::deque<BoardEvent> taken;
    taken.swap(waiting);
    lock.unlock();
    for (const BoardEvent &event : taken)
        handler(event);
    const Clock::time_point now = Clock::now();
    lock.lock();
    if (now >= lastTick + (reported ? busyTick : idleTick)) {
        reported = false;
        lastTick = now;
        lock.unlock();
        ticker(now);
        lock.lock();
    }
    busy = false;
}

void Dispatcher::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        // No event runs at once from now on.
        open = false;
    }
    changed.notify_one();
}

long Dispatcher::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return droppedReports;
}
