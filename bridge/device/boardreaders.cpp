/*
 * Runs one reader thread per board and, once following, a finder thread that matches the readers
 * to the listed paths. The finder waits for a folder change or the next look, then scans: readers
 * of vanished paths are joined and erased, and new paths get a reader. Added boards share the list
 * of readers but are left alone by the scan. The mutex guards that list; the finder alone uses the
 * last listing error.
 */
#include "boardreaders.h"

#include "dispatcher.h"
#include "folderwatch.h"
#include "hidcommunication.h"
#include "queuedreceiver.h"

#include <algorithm>

namespace {

// How long the finder waits at most before it looks whether it is to stop.
constexpr auto stopCheck = std::chrono::milliseconds(100);

} // namespace

// Destroyed only once its thread has been joined: the thread runs loop, and loop was handed a
// plain pointer to receiver.
struct BoardReaders::Reader
{
    int board = 0;
    std::string listedPath; // empty: added, not followed
    std::unique_ptr<QueuedReceiver> receiver;
    std::unique_ptr<HIDCommunication> loop;
    std::thread thread;
};

BoardReaders::BoardReaders(Dispatcher &dispatcher, std::string lockDirectory)
    : dispatcher(dispatcher), lockDirectory(std::move(lockDirectory))
{
}

BoardReaders::~BoardReaders()
{
    stop();
}

int BoardReaders::add(std::unique_ptr<HidDevice> device)
{
    std::lock_guard<std::mutex> lock(mutex);
    return start(std::move(device), {});
}

// The caller holds mutex.
int BoardReaders::start(std::unique_ptr<HidDevice> device, const std::string &listedPath)
{
    auto reader = std::make_unique<Reader>();
    reader->board = nextBoard++;
    reader->listedPath = listedPath;
    reader->receiver = std::make_unique<QueuedReceiver>(dispatcher, reader->board);
    reader->loop = std::make_unique<HIDCommunication>(reader->receiver.get(), std::move(device), lockDirectory);
    // The thread keeps the loop's own address, which stays the same when readers grows and moves
    // its pointers.
    reader->thread = std::thread([loop = reader->loop.get()] { loop->run(); });
    readers.push_back(std::move(reader));
    return readers.back()->board;
}

void BoardReaders::follow(Lister boardLister, Maker deviceMaker, BoardFiles files)
{
    lister = std::move(boardLister);
    maker = std::move(deviceMaker);
    finder = std::thread([this, files = std::move(files)] { find(files); });
}

void BoardReaders::find(const BoardFiles &files)
{
    FolderWatch watch(files.folder, files.prefix);
    const Clock::duration interval = watch.watching() ? Clock::duration(watchedLookInterval) : lookInterval;
    Clock::time_point nextLook = Clock::now();
    while (finding) {
        if (Clock::now() >= nextLook) {
            nextLook = Clock::now() + interval;
            scan();
        }
        // Rounded up: a remainder of 0.4 ms cut to 0 would make the loop spin until the look is
        // due.
        const auto untilLook = std::chrono::ceil<std::chrono::milliseconds>(nextLook - Clock::now());
        if (watch.wait(std::clamp(untilLook, std::chrono::milliseconds(0), stopCheck)))
            nextLook = Clock::now();
    }
}

void BoardReaders::scan()
{
    std::string error;
    const std::vector<std::string> present = lister(error);
    // A lasting error is told once, not at every look; a good listing clears it, so that its
    // return is told again.
    if (error != lastListError && !error.empty())
        dispatcher.push(BoardEvent::failure(error));
    lastListError = error;
    // A failed listing says nothing about which boards are there, so no reader ends because of it.
    if (!error.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = readers.begin(); it != readers.end();) {
        Reader &reader = **it;
        if (reader.listedPath.empty()
            || std::find(present.begin(), present.end(), reader.listedPath) != present.end()) {
            ++it;
            continue;
        }
        // Joined before Removed is pushed, so that nothing from this reader can follow it.
        end(reader);
        dispatcher.push({BoardEvent::Kind::Removed, reader.board, {}, {}, reader.listedPath, 0, {}});
        it = readers.erase(it);
    }
    for (const std::string &path : present) {
        const bool read = std::any_of(readers.begin(), readers.end(),
                                      [&path](const std::unique_ptr<Reader> &r) { return r->listedPath == path; });
        if (!read)
            start(maker(path), path);
    }
}

void BoardReaders::end(Reader &reader)
{
    reader.loop->stop();
    if (reader.thread.joinable())
        reader.thread.join();
}

void BoardReaders::stop()
{
    finding = false;
    // Joined before mutex is taken: a scan under way needs it to finish.
    if (finder.joinable())
        finder.join();
    std::lock_guard<std::mutex> lock(mutex);
    // All loops are told first, then joined, so that they wind down together rather than one after
    // another.
    for (const std::unique_ptr<Reader> &reader : readers)
        reader->loop->stop();
    for (const std::unique_ptr<Reader> &reader : readers)
        if (reader->thread.joinable())
            reader->thread.join();
}
