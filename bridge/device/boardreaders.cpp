#include "boardreaders.h"

#include "hidcommunication.h"
#include "hiddevice.h"
#include "queuedreceiver.h"
#include "reportqueue.h"

#include <algorithm>

namespace {

// A board plugged in is read within this.
constexpr auto scanInterval = std::chrono::seconds(1);

} // namespace

struct BoardReaders::Reader
{
    int board = 0;
    std::string listedPath; // empty: added, not followed
    std::unique_ptr<QueuedReceiver> receiver;
    std::unique_ptr<HIDCommunication> loop;
    std::thread thread;
};

BoardReaders::BoardReaders(ReportQueue &queue, std::string lockDirectory)
    : queue(queue), lockDirectory(std::move(lockDirectory))
{
}

BoardReaders::~BoardReaders()
{
    stop();
}

int BoardReaders::add(std::unique_ptr<HidDevice> device)
{
    return start(std::move(device), {});
}

int BoardReaders::start(std::unique_ptr<HidDevice> device, const std::string &listedPath)
{
    auto reader = std::make_unique<Reader>();
    reader->board = nextBoard++;
    reader->listedPath = listedPath;
    reader->receiver = std::make_unique<QueuedReceiver>(queue, reader->board);
    reader->loop = std::make_unique<HIDCommunication>(reader->receiver.get(), std::move(device), lockDirectory);
    reader->thread = std::thread([loop = reader->loop.get()] { loop->run(); });
    readers.push_back(std::move(reader));
    return readers.back()->board;
}

void BoardReaders::follow(Lister boardLister, Maker deviceMaker)
{
    lister = std::move(boardLister);
    maker = std::move(deviceMaker);
    scan();
    nextScan = Clock::now() + scanInterval;
}

void BoardReaders::poll(Clock::time_point now)
{
    if (!lister || now < nextScan)
        return;
    nextScan = now + scanInterval;
    scan();
}

void BoardReaders::scan()
{
    std::string error;
    const std::vector<std::string> present = lister(error);
    if (error != lastListError && !error.empty())
        queue.push({BoardEvent::Kind::Failure, -1, {}, {}, error, 0, {}});
    lastListError = error;
    if (!error.empty())
        return;
    for (auto it = readers.begin(); it != readers.end();) {
        Reader &reader = **it;
        if (reader.listedPath.empty()
            || std::find(present.begin(), present.end(), reader.listedPath) != present.end()) {
            ++it;
            continue;
        }
        end(reader);
        queue.push({BoardEvent::Kind::Removed, reader.board, {}, {}, reader.listedPath, 0, {}});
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
    for (const std::unique_ptr<Reader> &reader : readers)
        reader->loop->stop();
    for (const std::unique_ptr<Reader> &reader : readers)
        if (reader->thread.joinable())
            reader->thread.join();
}
