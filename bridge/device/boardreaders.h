#pragma once

#include "boardevent.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class HIDCommunication;
class HidDevice;
class QueuedReceiver;
class ReportQueue;

// Every board the bridge reads, each by a reader loop (HIDCommunication)
// on a thread of its own with its own lock, all handing what they read to
// one ReportQueue. Boards are numbered from 0 in the order their readers
// start. A board that fails or goes away disturbs only its own reader.
// Called from one thread (the pipeline's).
class BoardReaders
{
public:
    using Clock = BoardEvent::Clock;
    // The paths of the boards present; error says why there is no list.
    using Lister = std::function<std::vector<std::string>(std::string &error)>;
    using Maker = std::function<std::unique_ptr<HidDevice>(const std::string &path)>;

    // Boards with a path are locked in lockDirectory (empty: no lock).
    BoardReaders(ReportQueue &queue, std::string lockDirectory);
    ~BoardReaders();
    BoardReaders(const BoardReaders &) = delete;
    BoardReaders &operator=(const BoardReaders &) = delete;

    // Reads device from now on, for good; its board number.
    int add(std::unique_ptr<HidDevice> device);
    // Reads the boards that lister finds, asked now and by poll() once a
    // second: a new path gets a reader of maker's device for it, and the
    // reader of a path no longer listed ends, its board told Removed
    // through the queue.
    void follow(Lister lister, Maker maker);
    void poll(Clock::time_point now);
    // Ends every reader (each within its pass); for tests and benchmarks.
    void stop();

private:
    struct Reader;

    int start(std::unique_ptr<HidDevice> device, const std::string &listedPath);
    void scan();
    void end(Reader &reader);

    ReportQueue &queue;
    const std::string lockDirectory;
    std::vector<std::unique_ptr<Reader>> readers;
    int nextBoard = 0;
    Lister lister;
    Maker maker;
    Clock::time_point nextScan;
    std::string lastListError;
};
