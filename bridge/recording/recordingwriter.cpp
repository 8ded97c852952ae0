#include "recordingwriter.h"

#include "recordingformat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string systemError()
{
    return std::strerror(errno);
}

} // namespace

RecordingWriter::~RecordingWriter()
{
    close();
}

bool RecordingWriter::open(const std::string &filePath, const std::string &header, std::string &error,
                           std::uint16_t formatVersion)
{
    close();
    path = filePath;
    version = formatVersion;
    if (header.size() > recording::longestHeader) {
        error = "cannot record into " + path + ": header too long";
        return false;
    }
    // Not blocking: a FIFO without a reader fails at once (ENXIO) instead of
    // holding up the start, and is refused below like any file that is not
    // a regular one.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot record into " + path + ": " + (errno == ENXIO ? "not a regular file" : systemError());
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot record into " + path + ": not a regular file";
        close();
        return false;
    }
    // Emptied only once it is ours, so a second bridge cannot wipe the
    // recording of the first.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "cannot record into " + path
                + (errno == EWOULDBLOCK ? ": another bridge records into it" : ": " + systemError());
        close();
        return false;
    }
    if (::ftruncate(fd, 0) != 0) {
        error = "cannot record into " + path + ": " + systemError();
        close();
        return false;
    }
    std::vector<unsigned char> start(sizeof recording::magic + 2 + 4 + header.size() + 4);
    std::memcpy(start.data(), recording::magic, sizeof recording::magic);
    unsigned char *at = start.data() + sizeof recording::magic;
    recording::putU16(at, version);
    recording::putU32(at + 2, std::uint32_t(header.size()));
    std::memcpy(at + 6, header.data(), header.size());
    recording::putU32(at + 6 + header.size(), recording::crc32(at, 6 + header.size()));
    written = 0;
    if (!writeAll(start.data(), start.size())) {
        error = "cannot record into " + path + ": " + systemError();
        // Its old content is gone already; an empty or half header left
        // behind would only read as a damaged recording. Removed only while
        // the name still leads to this file.
        struct stat named;
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == info.st_dev && named.st_ino == info.st_ino)
            ::unlink(path.c_str());
        close();
        return false;
    }
    return true;
}

bool RecordingWriter::append(std::uint64_t micros, recording::RecordKind kind, int board, const unsigned char *data,
                             std::size_t length, std::string &error)
{
    const bool boards = version >= recording::boardsVersion;
    if (fd < 0 || (!boards && kind != recording::RecordKind::Report))
        return fd >= 0;
    if (length > recording::longestRead)
        length = recording::longestRead;
    unsigned char record[recording::longestRead + recording::boardRecordOverhead];
    recording::putU64(record, micros);
    std::size_t at = 8;
    if (boards) {
        record[at++] = static_cast<unsigned char>(board);
        record[at++] = static_cast<unsigned char>(kind);
    }
    recording::putU16(record + at, std::uint16_t(length));
    at += 2;
    if (length > 0)
        std::memcpy(record + at, data, length);
    recording::putU32(record + at + length, recording::crc32(record, at + length));
    const std::uint64_t before = written;
    if (writeAll(record, at + length + 4))
        return true;
    error = "recording into " + path + " stopped: " + systemError();
    // A part of a record would read as a cut; the file ends whole instead.
    if (::ftruncate(fd, off_t(before)) == 0)
        written = before;
    close();
    return false;
}

bool RecordingWriter::writeAll(const unsigned char *data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        length -= std::size_t(n);
        written += std::uint64_t(n);
    }
    return true;
}

void RecordingWriter::close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
