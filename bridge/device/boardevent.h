#pragma once

#include "hidreport.h"

#include <chrono>
#include <functional>
#include <string>

// What one board's reader tells the pipeline, tagged with the board's
// number (0 for the first reader of the run), as it travels from the
// reader's thread to the pipeline through the Dispatcher: the one way into
// the pipeline.
struct BoardEvent
{
    using Clock = std::chrono::steady_clock;

    enum class Kind {
        Report,  // report, read at time
        Opened,  // text: its path
        Lost,    // text: its path
        Waiting, // text: its path, holderPid: the bridge that reads it
        Failure, // text: one line
        Removed, // the board's reader has ended: its device is gone for good
        Work,    // work: to run on the pipeline's thread (board unused)
    };

    Kind kind = Kind::Report;
    int board = 0;
    HidReport report;
    Clock::time_point time;
    std::string text;
    long holderPid = 0;
    std::function<void()> work;

    // A failure of no board (the program's own): one line.
    static BoardEvent failure(std::string message)
    {
        BoardEvent event;
        event.kind = Kind::Failure;
        event.board = -1;
        event.text = std::move(message);
        return event;
    }
};
