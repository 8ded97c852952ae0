/*
 * Passes a board's reads through unchanged and hands the non-empty ones to the shared recorder,
 * which is polled on opening and whenever a read records nothing.
 */
#include "recordingtap.h"

#include "recorder.h"

RecordingTap::RecordingTap(std::unique_ptr<HidDevice> device, std::shared_ptr<Recorder> recorder)
    : device(std::move(device)), recorder(std::move(recorder))
{
}

RecordingTap::~RecordingTap()
{
    if (board >= 0)
        recorder->removed(board);
}

bool RecordingTap::open()
{
    recorder->poll();
    return device->open();
}

int RecordingTap::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    const int n = device->read(buffer, length, timeoutMs);
    // added is set even when no number is given, so addBoard() is asked only once.
    if (n > 0 && !added) {
        added = true;
        board = recorder->addBoard(device->path());
    }
    if (n > 0 && board >= 0)
        recorder->report(board, buffer, std::size_t(n));
    else
        recorder->poll();
    return n;
}
