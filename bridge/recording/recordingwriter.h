#pragma once

#include "recordingformat.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes a recording file as it goes (see recordingformat.h): every record
// goes to the file with one write() the moment it is appended, so a bridge
// that crashes or is killed leaves every record it read in the file, and
// memory stays constant however long the recording runs. A write that
// fails (full disk, file size limit) cuts the file back to its last whole
// record and closes it.
class RecordingWriter
{
public:
    RecordingWriter() = default;
    ~RecordingWriter();
    RecordingWriter(const RecordingWriter &) = delete;
    RecordingWriter &operator=(const RecordingWriter &) = delete;

    // Starts a new recording at path with the header (JSON text), replacing
    // what the file held, in version 1 (one board) or 2 (several). Only
    // regular files are taken (a FIFO would block the bridge), and none
    // that another writer records into.
    bool open(const std::string &path, const std::string &header, std::string &error,
              std::uint16_t version = recording::oneBoardVersion);
    // One read, at micros since the recording started. False when the
    // recording stopped here; error then says why.
    bool append(std::uint64_t micros, const unsigned char *data, std::size_t length, std::string &error)
    {
        return append(micros, recording::RecordKind::Report, 0, data, length, error);
    }
    // One record of board (0 to 255) in version 2; version 1 takes only
    // reports and leaves out the board.
    bool append(std::uint64_t micros, recording::RecordKind kind, int board, const unsigned char *data,
                std::size_t length, std::string &error);
    void close();

    bool isOpen() const { return fd >= 0; }
    std::uint64_t bytes() const { return written; }

private:
    bool writeAll(const unsigned char *data, std::size_t length);

    int fd = -1;
    std::uint16_t version = recording::oneBoardVersion;
    std::string path;
    std::uint64_t written = 0;
};
