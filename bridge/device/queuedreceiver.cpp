/*
 * Turns each call from a board's reader into one BoardEvent and pushes it on the calling thread,
 * holding nothing back. Slots that a kind does not use stay empty or zero. The dispatcher is held
 * by reference, so it must outlive the receiver.
 */
#include "queuedreceiver.h"

#include "dispatcher.h"

using Kind = BoardEvent::Kind;

QueuedReceiver::QueuedReceiver(Dispatcher &dispatcher, int board)
    : dispatcher(dispatcher), board(board)
{
}

void QueuedReceiver::report(const HidReport &report, Clock::time_point now)
{
    dispatcher.push({Kind::Report, board, report, now, {}, 0, {}});
}

void QueuedReceiver::boardOpened(const std::string &path)
{
    dispatcher.push({Kind::Opened, board, {}, {}, path, 0, {}});
}

void QueuedReceiver::boardLost(const std::string &path)
{
    dispatcher.push({Kind::Lost, board, {}, {}, path, 0, {}});
}

void QueuedReceiver::waitingForBoard(const std::string &path, long holderPid)
{
    dispatcher.push({Kind::Waiting, board, {}, {}, path, holderPid, {}});
}

void QueuedReceiver::failure(const std::string &message)
{
    // The message travels in the slot that carries the path for Opened, Lost and Waiting.
    dispatcher.push({Kind::Failure, board, {}, {}, message, 0, {}});
}
