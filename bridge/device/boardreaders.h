#pragma once

#include "boardevent.h"
#include "hiddevice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Dispatcher;
class HIDCommunication;
class QueuedReceiver;

// Every board the bridge reads, each by a reader loop (HIDCommunication)
// on a thread of its own with its own lock, all handing what they read to
// one Dispatcher. Boards are numbered from 0 in the order their readers
// start. A board that fails or goes away disturbs only its own reader.
// The boards followed are found by a thread of their own, so that a
// listing, however long it takes, holds up neither the readers nor the
// pipeline.
class BoardReaders
{
public:
    using Clock = BoardEvent::Clock;
    // The paths of the boards present; error says why there is no list.
    using Lister = std::function<std::vector<std::string>(std::string &error)>;
    using Maker = std::function<std::unique_ptr<HidDevice>(const std::string &path)>;

    // The list is looked at this often where no change can be watched (a
    // board is then read within 100 ms, its open and first read included),
    // and this often besides the changes where it can (a change missed).
    static constexpr auto lookInterval = std::chrono::milliseconds(50);
    static constexpr auto watchedLookInterval = std::chrono::seconds(1);

    // Boards with a path are locked in lockDirectory (empty: no lock).
    BoardReaders(Dispatcher &dispatcher, std::string lockDirectory);
    ~BoardReaders();
    BoardReaders(const BoardReaders &) = delete;
    BoardReaders &operator=(const BoardReaders &) = delete;

    // Reads device from now on, for good; its board number.
    int add(std::unique_ptr<HidDevice> device);
    // Reads the boards that lister finds, from now on: asked at once, at
    // every change to files (the boards' device files), and at least every
    // lookInterval (watchedLookInterval where files can be watched). A new
    // path gets a reader of maker's device for it, and the reader of a
    // path no longer listed ends, its board told Removed. Once only.
    void follow(Lister lister, Maker maker, BoardFiles files);
    // Ends the finding and every reader (each within its pass); for tests
    // and benchmarks.
    void stop();

private:
    struct Reader;

    int start(std::unique_ptr<HidDevice> device, const std::string &listedPath);
    void find(const BoardFiles &files);
    void scan();
    void end(Reader &reader);

    Dispatcher &dispatcher;
    const std::string lockDirectory;
    std::mutex mutex; // readers and nextBoard, shared by add() and the finder
    std::vector<std::unique_ptr<Reader>> readers;
    int nextBoard = 0;
    Lister lister;
    Maker maker;
    std::string lastListError;
    std::atomic<bool> finding{true};
    std::thread finder;
};
