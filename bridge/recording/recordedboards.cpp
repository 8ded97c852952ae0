/*
 * Turns played records into board events, with one bit per board number telling which boards are
 * present. Opened and Removed are handed on only when that bit changes, so a report always comes
 * after its board's Opened.
 */
#include "recordedboards.h"

#include "statusevents.h"

using Kind = BoardEvent::Kind;
using recording::RecordKind;

namespace {

constexpr const char *playedPath = zintoboard::status::board::recordingPath;

} // namespace

void RecordedBoards::play(const RecordingReader::Record &record, BoardEvent::Clock::time_point when, const Hand &hand)
{
    switch (record.kind) {
    case RecordKind::Opened:
        open(record.board, hand);
        break;
    case RecordKind::Report:
        open(record.board, hand);
        hand({Kind::Report, record.board, decodeReport(record.bytes.data(), int(record.bytes.size())), when, {}, 0, {}});
        break;
    case RecordKind::Removed:
        // A removal of a board that is not present hands on nothing.
        if (present[std::size_t(record.board)]) {
            present[std::size_t(record.board)] = false;
            hand({Kind::Removed, record.board, {}, {}, playedPath, 0, {}});
        }
        break;
    }
}

void RecordedBoards::open(int board, const Hand &hand)
{
    // The index is not checked here: the number must be 0 to 255, as a record's one byte gives it.
    if (present[std::size_t(board)])
        return;
    present[std::size_t(board)] = true;
    hand({Kind::Opened, board, {}, {}, playedPath, 0, {}});
}
