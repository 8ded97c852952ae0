/*
 * Stamps what several threads deliver and appends it to one file. The public calls take the mutex,
 * which is not recursive, and the private helpers expect it held. onProgress runs under it too, so
 * its receiver must not call back into the recorder. start() comes first, as it sets the moment
 * the stamps count from; while the writer is not open, records are dropped.
 */
#include "recorder.h"

namespace {

constexpr auto progressInterval = std::chrono::seconds(1);

} // namespace

Recorder::Recorder(std::string file, std::uint16_t version)
    : file(std::move(file)), version(version)
{
}

bool Recorder::start(const std::string &header, std::string &error)
{
    std::lock_guard<std::mutex> lock(mutex);
    started = Clock::now();
    nextProgress = started + progressInterval;
    return writer.open(file, header, error, version);
}

int Recorder::addBoard(const std::string &path)
{
    // The version is const, so it is read without the lock.
    if (version < recording::boardsVersion)
        return 0;
    std::lock_guard<std::mutex> lock(mutex);
    int board = 0;
    // With 0 and 2 in use this stops at 1. The bound is tested before the bit, as index 256 is
    // outside the set.
    while (board < recording::mostBoards && inUse[std::size_t(board)])
        ++board;
    if (board == recording::mostBoards)
        return -1;
    bind(board, path);
    return board;
}

void Recorder::opened(int board, const std::string &path)
{
    std::lock_guard<std::mutex> lock(mutex);
    bind(board, path);
}

void Recorder::bind(int board, const std::string &path)
{
    inUse[std::size_t(board)] = true;
    write(recording::RecordKind::Opened, board, reinterpret_cast<const unsigned char *>(path.data()), path.size());
}

void Recorder::report(int board, const unsigned char *data, std::size_t length)
{
    std::lock_guard<std::mutex> lock(mutex);
    write(recording::RecordKind::Report, board, data, length);
}

void Recorder::removed(int board)
{
    std::lock_guard<std::mutex> lock(mutex);
    inUse[std::size_t(board)] = false;
    write(recording::RecordKind::Removed, board, nullptr, 0);
}

void Recorder::write(recording::RecordKind kind, int board, const unsigned char *data, std::size_t length)
{
    // Taken under the lock, so that the order of the stamps is the order in the file.
    const Clock::time_point now = Clock::now();
    if (!writer.isOpen())
        return;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started).count();
    std::string why;
    // A failed append is told at once with its reason, not at the next due time.
    if (!writer.append(std::uint64_t(micros), kind, board, data, length, why) && onProgress)
        onProgress(progressAt(now, why));
    else
        tellIfDue(now);
}

void Recorder::poll()
{
    std::lock_guard<std::mutex> lock(mutex);
    tellIfDue(Clock::now());
}

void Recorder::tellIfDue(Clock::time_point now)
{
    if (!writer.isOpen() || now < nextProgress)
        return;
    // Adding the interval keeps a steady beat: due at 5 s and called at 5.3 s, the next is due at
    // 6 s. Called only at 7.2 s, 6 s is already past, so it becomes 8.2 s rather than several
    // calls in a row.
    nextProgress += progressInterval;
    if (nextProgress <= now)
        nextProgress = now + progressInterval;
    if (onProgress)
        onProgress(progressAt(now));
}

Recorder::Progress Recorder::progress() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return progressAt(Clock::now());
}

Recorder::Progress Recorder::progressAt(Clock::time_point now, const std::string &stopped) const
{
    return {file, std::chrono::duration<double>(now - started).count(), writer.bytes(), stopped};
}
