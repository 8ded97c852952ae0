#pragma once

#include "boardlock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class HidDevice;
class ReportReceiver;

// The reader loop, the bridge's input side: opens the device (hidapi's
// board, the simulated board or a played recording: whatever HidDevice it
// is given, so the name says more than it does), reads its reports, decodes
// each with the board library's decoder and hands it to a ReportReceiver,
// with the board's coming and going. A failed read closes the device and
// reopens it at once; while opens or reads keep failing, the loop backs off
// (1, 2, 4 ... up to 100 ms), so a short dropout costs about the dropout and a broken
// board little processor time. A board with a path is read only while this
// bridge holds its lock; otherwise the loop waits for it to be free.
class HIDCommunication
{
public:
    // Locks boards in lockDirectory; empty: no lock.
    HIDCommunication(ReportReceiver *receiver, std::unique_ptr<HidDevice> device, std::string lockDirectory = {});
    ~HIDCommunication();

    // Runs until stop(); at once when stop() came first.
    void run();
    // Ends run() after the current pass, from any thread, also before run()
    // has begun: when a board's reader ends, and for tests and benchmarks
    // that drive the loop with a device of their own.
    void stop();

    // The pause after `failures` opens or reads failed in a row.
    static std::chrono::milliseconds backoff(int failures);

private:
    bool openHID();
    bool lockBoard();
    void closeHID();
    // Counts a failed open or read and pauses as long as the failures so far ask.
    void retryLater();
    void fail(const std::string &message);

    ReportReceiver *receiver;
    std::atomic<bool> running{true};
    std::unique_ptr<HidDevice> device;
    std::string lockDirectory;
    BoardLock lock;
    bool deviceOpen = false;
    std::string openPath;
    // Opens and reads that failed since the last good read.
    int failures = 0;
    // "board" has been told for the open device (and "lost" not since).
    bool boardTold = false;
    // The last failure and waiting told, so that a board that keeps failing
    // or stays taken is told once, not ten times a second.
    std::string lastFailure;
    long lastHolder = -1;
};
