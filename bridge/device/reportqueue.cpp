#include "reportqueue.h"

ReportQueue::ReportQueue(std::size_t limit)
    : limit(limit)
{
}

void ReportQueue::push(BoardEvent event)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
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
    if (out.empty())
        out.swap(waiting);
    else
        for (BoardEvent &event : waiting)
            out.push_back(std::move(event));
    waiting.clear();
    return true;
}

long ReportQueue::dropped() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return droppedReports;
}
