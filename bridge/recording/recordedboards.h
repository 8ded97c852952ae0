#pragma once

#include "boardevent.h"
#include "recordingformat.h"
#include "recordingreader.h"

#include <bitset>
#include <functional>

// The boards of a recording as the pipeline takes them: each record played
// becomes the board events it stands for, numbered as in the recording. A
// board opens with its first record (a report of a number not opened opens
// it too, so that a version 1 recording is board 0) and is removed where
// the recording says; opened again (a loop's next pass), a board still
// present goes on as it is. Every board shows the path of a played
// recording; the path it was recorded from stays in the file.
class RecordedBoards
{
public:
    using Hand = std::function<void(BoardEvent)>;

    // The events of record, played at when, handed on in order.
    void play(const RecordingReader::Record &record, BoardEvent::Clock::time_point when, const Hand &hand);
    // Board 0 opens now (a version 1 recording's board, there from the start).
    void open(const Hand &hand) { open(0, hand); }

private:
    void open(int board, const Hand &hand);

    std::bitset<recording::mostBoards> present;
};
