/*
 * Runs a simulated board in real time and builds such boards from a selection of modules. After
 * open has made a new board and set its clocks, read runs loop passes on the caller's own thread
 * until one yields a report, sleeps until that report is due and copies it out. No pass runs
 * between reads, so the schedule is carried over in nextLoop, lastSend and the queue of reports
 * with their due times. The factory functions check the rate, resolve the connectors and split a
 * selection by board.
 */
#include "simulateddevice.h"

#include "boardfacts.h"
#include "bridgeoptions.h"
#include "simcatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr int lowestRate = 1;
// The fastest the firmware runs.
constexpr int highestRate = zintoboard::sampleRates.back();
// The host polls the board's HID endpoint once a millisecond.
constexpr auto usbFrame = std::chrono::milliseconds(1);
// The kernel keeps a board's reports while the reader is busy; a reader
// that was away longer than this (stopped, suspended) finds the board where
// it is now rather than a second of old passes.
constexpr auto longestLag = std::chrono::seconds(1);

// Dropping whole days leaves the time since midnight UTC: 90000 s since the epoch gives 3600, one
// in the morning.
double utcSecondsOfDay()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(now).count();
    return seconds - 86400.0 * std::floor(seconds / 86400.0);
}

} // namespace

SimulatedDevice::SimulatedDevice(std::vector<SimulatedConnector> connectors, int rateHz, std::string boardName)
    : connectors(std::move(connectors)), boardName(std::move(boardName)),
      period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rateHz)))
{
}

bool SimulatedDevice::open()
{
    board.emplace(connectors, utcSecondsOfDay(), boardName);
    reset = Clock::now();
    nextLoop = reset;
    // One frame back, so that the first report of a pass at reset is due at once and not 1 ms
    // later.
    lastSend = reset - usbFrame;
    queue.clear();
    return true;
}

int SimulatedDevice::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    if (!board)
        return -1;
    // Waiting without limit, in slices: passes are run only as they come due.
    if (timeoutMs < 0) {
        int n = 0;
        while (n == 0)
            n = readWithin(buffer, length, std::chrono::seconds(1));
        return n;
    }
    return readWithin(buffer, length, std::chrono::milliseconds(timeoutMs));
}

int SimulatedDevice::readWithin(unsigned char *buffer, std::size_t length, Clock::duration timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    // A pass may be computed ahead of its time, up to the deadline; the sleep further down holds
    // its report until it is due. A pass without reports only moves nextLoop on.
    while (queue.empty() && nextLoop <= deadline)
        runLoop();
    // A report due after the deadline stays queued for the next call.
    if (queue.empty() || queue.front().first > deadline) {
        std::this_thread::sleep_until(deadline);
        return 0;
    }
    std::this_thread::sleep_until(queue.front().first);
    const SimulatedBoard::Report report = std::move(queue.front().second);
    queue.pop_front();
    const std::size_t size = std::min(length, report.size());
    std::memcpy(buffer, report.data(), size);
    return int(size);
}

void SimulatedDevice::close()
{
    board.reset();
    queue.clear();
}

void SimulatedDevice::runLoop()
{
    const Clock::time_point now = Clock::now();
    if (nextLoop + longestLag < now)
        nextLoop = now;
    // The scheduled start, not the current time, so that a slightly late wake-up does not shift
    // the board's clock.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(nextLoop - reset).count();
    for (SimulatedBoard::Report &report : board->loop(std::uint64_t(micros))) {
        // With three reports a pass at 1000 Hz, the pass at 0 ms sends at 0, 1 and 2 ms; the next
        // one starts at 2 ms instead of 1, and its first report leaves at 3 ms.
        lastSend = std::max(nextLoop, lastSend + usbFrame);
        queue.emplace_back(lastSend, std::move(report));
    }
    nextLoop = std::max(nextLoop + period, lastSend);
}

std::unique_ptr<HidDevice> makeSimulatedDevice(const std::vector<std::pair<std::string, std::string>> &selection,
                                               int rateHz, std::string &error, const std::string &boardName)
{
    if (rateHz < lowestRate || rateHz > highestRate) {
        error = "sample rate " + std::to_string(rateHz) + " Hz out of range (expected " + std::to_string(lowestRate)
                + " to " + std::to_string(highestRate) + ")";
        return nullptr;
    }
    std::vector<SimulatedConnector> connectors;
    if (!simulatedConnectors(selection, connectors, error))
        return nullptr;
    return std::make_unique<SimulatedDevice>(std::move(connectors), rateHz, boardName);
}

std::vector<std::unique_ptr<HidDevice>>
makeSimulatedDevices(const std::vector<std::pair<std::string, std::string>> &selection, int rateHz,
                     std::string &error)
{
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> boards;
    for (const auto &[label, module] : selection) {
        // Only the first separator splits a label; the + 1 below relies on it being one character
        // long.
        const std::size_t slash = label.find(zintoboard::bridgeoption::simulateBoardSeparator);
        const std::string board = slash == std::string::npos ? std::string() : label.substr(0, slash);
        auto it = std::find_if(boards.begin(), boards.end(), [&board](const auto &b) { return b.first == board; });
        if (it == boards.end())
            it = boards.insert(boards.end(), {board, {}});
        it->second.emplace_back(slash == std::string::npos ? label : label.substr(slash + 1), module);
    }
    std::vector<std::unique_ptr<HidDevice>> devices;
    for (const auto &[board, connectors] : boards) {
        std::unique_ptr<HidDevice> device = makeSimulatedDevice(connectors, rateHz, error, board);
        // One board that cannot be made discards those already built. An empty selection also
        // returns an empty list, but leaves error untouched.
        if (!device)
            return {};
        devices.push_back(std::move(device));
    }
    return devices;
}
