#pragma once

#include <chrono>
#include <string>

struct HidReport;

// What the reader loop (HIDCommunication) hands on, all from the reader's
// thread: each report as the board library decodes it, the board coming,
// going or being held by another bridge, and failures. In the bridge each
// board's reader hands these to a QueuedReceiver, which tags them with the
// board's number and hands them to the pipeline's Dispatcher; tests may
// receive them directly.
class ReportReceiver
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~ReportReceiver() = default;

    // One report read at now, decoded (Ignored when the decoder did not take it).
    virtual void report(const HidReport &report, Clock::time_point now) = 0;
    // After the first good read from the board at path.
    virtual void boardOpened(const std::string &path) = 0;
    // The board told by boardOpened failed to read and was closed.
    virtual void boardLost(const std::string &path) = 0;
    // Another bridge (process holderPid) holds the board's lock.
    virtual void waitingForBoard(const std::string &path, long holderPid) = 0;
    // Any failure, one line; the same failure again is not told again.
    virtual void failure(const std::string &message) = 0;
};
