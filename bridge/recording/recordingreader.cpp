/*
 * Reads a recording and checks each part before it is used. open() checks the magic, version and
 * header and notes where the records begin; rewind() returns there, and next() calls read() until
 * it has a record of a known kind. position, count and last describe the good part read so far:
 * read() moves them only once a record has passed its checks, and stop() sets the file back to
 * position. end() puts the outcome into words.
 */
#include "recordingreader.h"

#include "recordingformat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RecordingReader::~RecordingReader()
{
    // Also closes a file that open() refused after fdopen(), as those returns leave it open.
    if (file)
        std::fclose(file);
}

bool RecordingReader::open(const std::string &filePath, std::string &error)
{
    path = filePath;
    // Not blocking, so that a FIFO is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + " is not a recording (not a regular file)";
        return false;
    }
    file = ::fdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // 14 bytes: the magic's 8, the version's 2 and the header length's 4.
    unsigned char start[sizeof recording::magic + 6];
    if (std::fread(start, 1, sizeof start, file) != sizeof start
        || std::memcmp(start, recording::magic, sizeof recording::magic) != 0) {
        error = path + " is not a recording";
        return false;
    }
    const unsigned char *fields = start + sizeof recording::magic;
    const int version = recording::getU16(fields);
    formatVersion = version;
    if (version == 0) {
        error = path + " is not a recording (format 0 does not exist)";
        return false;
    }
    if (version > recording::formatVersion) {
        error = path + " is a recording of a newer format (" + std::to_string(version) + "; this version reads "
                + std::to_string(recording::formatVersion) + ")";
        return false;
    }
    const std::uint32_t length = recording::getU32(fields + 2);
    // The 4 extra bytes hold the check sum, so even an empty header gives a non-empty buffer, and
    // empty means only that the length is too large. The limit is tested first, which also keeps
    // length + 4 from overflowing.
    std::vector<unsigned char> rest(length <= recording::longestHeader ? length + 4 : 0);
    if (rest.empty() || std::fread(rest.data(), 1, rest.size(), file) != rest.size()
        || recording::crc32(rest.data(), length, recording::crc32(fields, 6)) != recording::getU32(rest.data() + length)) {
        error = path + " is a damaged recording (its header does not read)";
        return false;
    }
    headerText.assign(rest.begin(), rest.begin() + length);
    // A header of 200 bytes puts the first record at byte 218: 14 before it and 4 of check sum
    // after.
    firstRecord = std::ftell(file);
    return rewind();
}

bool RecordingReader::rewind()
{
    position = firstRecord;
    count = 0;
    // Without this, the first record of a second pass would seem to run backwards and be taken for
    // damage.
    last = 0;
    return file && std::fseek(file, firstRecord, SEEK_SET) == 0;
}

RecordingReader::Result RecordingReader::next(Record &record)
{
    if (!file)
        return Result::End;
    // read() clears this for a known kind; anything but Result::Record ends the loop as well.
    bool skipped = true;
    Result result = Result::Record;
    while (result == Result::Record && skipped)
        result = read(record, skipped);
    return result;
}

RecordingReader::Result RecordingReader::read(Record &record, bool &skipped)
{
    using recording::RecordKind;
    const bool boards = formatVersion >= recording::boardsVersion;
    // Version 2 puts the board number and the kind between time and length.
    unsigned char head[12];
    const std::size_t headSize = boards ? 12 : 10;
    const std::size_t got = std::fread(head, 1, headSize, file);
    // Only a file that ends exactly between two records has a proper end. Five bytes of a
    // twelve-byte head, or a read error, count as cut off.
    if (got == 0 && std::feof(file))
        return stop(Result::End);
    if (got != headSize)
        return stop(Result::Cut);
    const std::uint64_t micros = recording::getU64(head);
    const int board = boards ? head[8] : 0;
    const auto kind = boards ? RecordKind(head[9]) : RecordKind::Report;
    // The length is the last field of the head in both versions: at byte 8 in version 1, at byte
    // 10 in version 2.
    const std::uint16_t length = recording::getU16(head + headSize - 2);
    // What no bridge writes is damage: a read of nothing, a path longer
    // than any read, a removal with bytes.
    const bool fits = kind == RecordKind::Report ? length > 0 && length <= recording::longestRead
                      : kind == RecordKind::Removed ? length == 0
                                                    : length <= recording::longestRead;
    if (!fits)
        return stop(Result::Damaged);
    // The length is at most 1024 by now, for unknown kinds too, so damage cannot ask for much
    // memory. The bytes are overwritten before the check sum is known: after a result other than
    // Record they are not to be used.
    record.bytes.resize(length);
    unsigned char check[4];
    if (std::fread(record.bytes.data(), 1, length, file) != length || std::fread(check, 1, 4, file) != 4)
        return stop(Result::Cut);
    const std::uint32_t crc = recording::crc32(record.bytes.data(), length, recording::crc32(head, headSize));
    // Time never runs backwards within a recording, nor leaps.
    if (crc != recording::getU32(check) || micros < last || micros - last > recording::longestGap
        || micros > recording::latestTime)
        return stop(Result::Damaged);
    record.micros = micros;
    record.board = board;
    record.kind = kind;
    last = micros;
    // A version 2 report of 64 bytes moves this by 12 + 64 + 4 = 80. Skipped records move it and
    // last as well, but not count.
    position += long(headSize + length + 4);
    skipped = kind != RecordKind::Report && kind != RecordKind::Opened && kind != RecordKind::Removed;
    if (!skipped)
        ++count;
    return Result::Record;
}

RecordingReader::Result RecordingReader::stop(Result why)
{
    ended = why;
    // The next call starts at the same place and says the same.
    std::fseek(file, position, SEEK_SET);
    // fseek() clears the end-of-file mark but not the error mark.
    std::clearerr(file);
    return why;
}

std::string RecordingReader::end() const
{
    // After five such reports behind that 200-byte header, the last at 2500000 microseconds, this
    // reads: after 2.500 s (5 records, byte 618).
    char place[128];
    // Version 2 counts the boards' records with the reports.
    std::snprintf(place, sizeof place, "after %.3f s (%ld %s, byte %ld)", double(last) / 1e6, count,
                  formatVersion >= recording::boardsVersion ? "records" : "reports", position);
    switch (ended) {
    case Result::Cut:
        return "recording " + path + " is cut off " + place + ": it was not written to the end";
    case Result::Damaged:
        return "recording " + path + " is damaged " + place + ": only the part before it is used";
    case Result::End:
    case Result::Record:
        break;
    }
    return "end of recording " + path + " " + place;
}
