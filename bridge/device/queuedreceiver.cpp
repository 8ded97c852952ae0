#include "queuedreceiver.h"

#include "reportqueue.h"

using Kind = BoardEvent::Kind;

QueuedReceiver::QueuedReceiver(ReportQueue &queue, int board)
    : queue(queue), board(board)
{
}

void QueuedReceiver::report(const HidReport &report, Clock::time_point now)
{
    queue.push({Kind::Report, board, report, now, {}, 0, {}});
}

void QueuedReceiver::boardOpened(const std::string &path)
{
    queue.push({Kind::Opened, board, {}, {}, path, 0, {}});
}

void QueuedReceiver::boardLost(const std::string &path)
{
    queue.push({Kind::Lost, board, {}, {}, path, 0, {}});
}

void QueuedReceiver::waitingForBoard(const std::string &path, long holderPid)
{
    queue.push({Kind::Waiting, board, {}, {}, path, holderPid, {}});
}

void QueuedReceiver::failure(const std::string &message)
{
    queue.push({Kind::Failure, board, {}, {}, message, 0, {}});
}
