#pragma once

#include "recordingformat.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads a recording file (see recordingformat.h) one record at a time, in
// constant memory. A file that was cut (a crash, a full disk) or damaged
// reads up to the last whole, intact record; end() then says where and why
// it ended.
class RecordingReader
{
public:
    enum class Result { Record, End, Cut, Damaged };

    struct Record
    {
        std::uint64_t micros = 0;
        // Version 1 holds reports of board 0 alone.
        int board = 0;
        recording::RecordKind kind = recording::RecordKind::Report;
        std::vector<unsigned char> bytes;
    };

    RecordingReader() = default;
    ~RecordingReader();
    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    // Opens the file and reads its header. Refuses, with one line in error,
    // what is not a regular file, not a recording, a recording of a newer
    // format or one whose header is damaged.
    bool open(const std::string &path, std::string &error);
    // The header's JSON text.
    const std::string &header() const { return headerText; }
    // The file's format version.
    int version() const { return formatVersion; }

    // The next record, or why there is none.
    Result next(Record &record);
    // Back to the first record.
    bool rewind();

    // After next() gave no record: one line saying where the recording ends.
    std::string end() const;
    // After next() gave no record: whether the file ended whole.
    bool complete() const { return ended == Result::End; }
    // Records read since open() or rewind() (skipped kinds not counted),
    // and the last one's time.
    long records() const { return count; }
    std::uint64_t lastMicros() const { return last; }

private:
    Result stop(Result why);
    // Reads the record at the file's position; Record also for a kind that
    // is skipped (skipped then set).
    Result read(Record &record, bool &skipped);

    std::FILE *file = nullptr;
    std::string path;
    std::string headerText;
    int formatVersion = 0;
    long firstRecord = 0;
    long position = 0;
    long count = 0;
    std::uint64_t last = 0;
    Result ended = Result::End;
};
