#pragma once

#include "reportreceiver.h"

class Dispatcher;

// The receiver of one board's reader: tags what the reader tells with the
// board's number and hands it to the dispatcher, which runs the pipeline
// for it.
class QueuedReceiver : public ReportReceiver
{
public:
    QueuedReceiver(Dispatcher &dispatcher, int board);

    void report(const HidReport &report, Clock::time_point now) override;
    void boardOpened(const std::string &path) override;
    void boardLost(const std::string &path) override;
    void waitingForBoard(const std::string &path, long holderPid) override;
    void failure(const std::string &message) override;

private:
    Dispatcher &dispatcher;
    const int board;
};
