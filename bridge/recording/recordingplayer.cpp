/*
 * Runs one thread that takes each due record from the Playback, gives it to the recorder if there
 * is one, and then lets RecordedBoards push its events into the dispatcher. The destructor clears
 * the running flag and joins, so the dispatcher, held by reference, must outlive the player.
 */
#include "recordingplayer.h"

#include "recorder.h"
#include "dispatcher.h"

namespace {

// How often the player looks whether it is to stop while no record is due.
constexpr int waitMs = 100;

} // namespace

RecordingPlayer::RecordingPlayer(std::unique_ptr<Playback> playback)
    : played(std::move(playback))
{
}

RecordingPlayer::~RecordingPlayer()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void RecordingPlayer::start(Dispatcher &dispatcher, std::shared_ptr<Recorder> into)
{
    // Set before the thread exists, so that run() can read it without a lock. A second start()
    // would assign to a running std::thread, which ends the program.
    recorder = std::move(into);
    thread = std::thread([this, &dispatcher] { run(dispatcher); });
}

void RecordingPlayer::run(Dispatcher &dispatcher)
{
    const RecordedBoards::Hand hand = [&dispatcher](BoardEvent event) { dispatcher.push(std::move(event)); };
    played->start();
    // A version 1 recording holds one board, there from the start.
    if (played->version() < recording::boardsVersion)
        boards.open(hand);
    RecordingReader::Record record;
    while (running) {
        if (!played->next(record, waitMs)) {
            // Keeps the progress told through long pauses in the recording.
            if (recorder)
                recorder->poll();
            continue;
        }
        if (recorder)
            this->record(record);
        boards.play(record, BoardEvent::Clock::now(), hand);
    }
}

void RecordingPlayer::record(const RecordingReader::Record &record)
{
    switch (record.kind) {
    case recording::RecordKind::Opened:
        recorder->opened(record.board, std::string(record.bytes.begin(), record.bytes.end()));
        break;
    case recording::RecordKind::Report:
        recorder->report(record.board, record.bytes.data(), record.bytes.size());
        break;
    case recording::RecordKind::Removed:
        recorder->removed(record.board);
        break;
    }
}
