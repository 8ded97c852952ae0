#include "hidcommunication.h"

#include "hiddevice.h"
#include "hidreport.h"
#include "reportreceiver.h"

#include <algorithm>
#include <thread>

namespace {

constexpr auto longestBackoff = std::chrono::milliseconds(100);
// The read waits in poll() for a report, so a report is handed on as soon as
// it arrives and an idle loop wakes up only ten times a second.
constexpr int readTimeoutMs = 100;
// Larger than any report; the decoder takes only 62-byte reads.
constexpr int readBufferSize = 256;

} // namespace

HIDCommunication::HIDCommunication(ReportReceiver *receiver, std::unique_ptr<HidDevice> device,
                                   std::string lockDirectory)
    : receiver(receiver), device(std::move(device)), lockDirectory(std::move(lockDirectory))
{
}

HIDCommunication::~HIDCommunication()
{
    if (deviceOpen)
        device->close();
}

std::chrono::milliseconds HIDCommunication::backoff(int failures)
{
    // The first failure retries at once: a board that was reset is often
    // back by then.
    if (failures <= 1)
        return std::chrono::milliseconds(0);
    if (failures > 8)
        return longestBackoff;
    return std::min(longestBackoff, std::chrono::milliseconds(1 << (failures - 2)));
}

void HIDCommunication::run()
{
    unsigned char buffer[readBufferSize];
    while (running) {
        if (!deviceOpen && !openHID()) {
            retryLater();
            continue;
        }
        const int n = device->read(buffer, sizeof buffer, readTimeoutMs);
        if (n < 0) {
            const std::string why = device->error();
            fail("cannot read " + openPath + (why.empty() ? std::string() : ": " + why));
            closeHID();
            retryLater();
            continue;
        }
        if (failures > 0) {
            failures = 0;
            lastFailure.clear();
        }
        if (!boardTold) {
            // Told after the first good read, so that a board that opens but
            // cannot be read is not announced over and over.
            boardTold = true;
            receiver->boardOpened(openPath);
        }
        if (n > 0)
            receiver->report(decodeReport(buffer, n), ReportReceiver::Clock::now());
    }
}

void HIDCommunication::retryLater()
{
    ++failures;
    std::this_thread::sleep_for(backoff(failures));
}

void HIDCommunication::stop()
{
    running = false;
}

bool HIDCommunication::openHID()
{
    if (!device->open()) {
        const std::string why = device->error();
        if (!why.empty())
            fail(why);
        return false;
    }
    openPath = device->path();
    if (!lockBoard()) {
        device->close();
        return false;
    }
    deviceOpen = true;
    return true;
}

bool HIDCommunication::lockBoard()
{
    if (lockDirectory.empty() || openPath.empty() || openPath.front() != '/')
        return true;
    long holder = 0;
    std::string error;
    switch (lock.take(lockDirectory, openPath, holder, error)) {
    case BoardLock::Result::HeldByOther:
        if (holder != lastHolder) {
            lastHolder = holder;
            receiver->waitingForBoard(openPath, holder);
        }
        return false;
    case BoardLock::Result::Failed:
        // Reading without the lock beats not reading at all.
        fail(error + " (reading without a lock)");
        return true;
    case BoardLock::Result::Taken:
        if (!error.empty())
            fail(error);
        lastHolder = -1;
        return true;
    }
    return true;
}

void HIDCommunication::closeHID()
{
    device->close();
    lock.release();
    deviceOpen = false;
    if (boardTold) {
        boardTold = false;
        receiver->boardLost(openPath);
    }
}

void HIDCommunication::fail(const std::string &message)
{
    if (message == lastFailure)
        return;
    lastFailure = message;
    receiver->failure(message);
}
