/*
 * Takes events from several threads and either runs the handler on the pusher's thread or parks
 * them in a deque for take(). The mutex guards the deque and the drop count; the handler runs
 * outside it.
 */
#include "reportqueue.h"

ReportQueue::ReportQueue(std::size_t limit)
    : limit(limit)
{
}

void ReportQueue::push(BoardEvent event)
{
    // The handler is set before direct turns true and kept after it turns
    // false, so a pusher that sees true finds a handler.
    if (event.kind != BoardEvent::Kind::Work && direct.load(std::memory_order_acquire)) {
        handler(event);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Waiting events of every kind count towards the limit: with limit 2 and two Opened
        // waiting, a Report is dropped but a Lost still goes in.
        if (event.kind == BoardEvent::Kind::Report && waiting.size() >= limit) {
            ++droppedReports;
            return;
        }
        waiting.push_back(std::move(event));
    }
    arrived.notify_one();
}

bool ReportQueue::take(std::deque<BoardEvent> &out, BoardEvent::Clock::duration timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!arrived.wait_for(lock, timeout, [this] { return !waiting.empty(); }))
        return false;
    // Swapping keeps the lock short; a non-empty out keeps its older events in front.
    if (out.empty())
        out.swap(waiting);
    else
        for (BoardEvent &event : waiting)
            out.push_back(std::move(event));
    waiting.clear();
    return true;
}

void ReportQueue::handleDirectly(Handler newHandler)
{
    if (newHandler) {
        handler = std::move(newHandler);
        direct.store(true, std::memory_order_release);
    } else {
        direct.store(false, std::memory_order_release);
    }
}

long ReportQueue::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return droppedReports;
}
