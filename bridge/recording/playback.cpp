#include "playback.h"

#include <algorithm>
#include <cstring>
#include <sys/prctl.h>
#include <thread>

namespace {

// A reader that was away longer than this (stopped, suspended) goes on from
// where it is rather than rushing through the reports it missed.
constexpr auto longestLag = std::chrono::seconds(1);
// The host polls the board once a millisecond.
constexpr std::uint64_t usbFrameMicros = 1000;

} // namespace

Playback::Playback(std::unique_ptr<RecordingReader> reader, bool loop, double speed)
    : reader(std::move(reader)), loop(loop), speed(speed)
{
}

bool Playback::start()
{
    // The reader's sleeps end when a report is due, not up to 50 us later
    // (the default timer slack): the timing is what a recording is for.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    hasPending = false;
    finished = false;
    started = false;
    loopShift = 0;
    seam.clear();
    return reader->rewind();
}

bool Playback::next(RecordingReader::Record &record, int timeoutMs)
{
    return nextWithin(record, now() + std::chrono::milliseconds(timeoutMs));
}

bool Playback::nextWithin(RecordingReader::Record &record, Clock::time_point deadline)
{
    if (!hasPending && !fetch()) {
        sleepUntil(deadline);
        return false;
    }
    // Compared in microseconds after base, as doubles, before it becomes a
    // point of the clock: a record due in years at a hundredth of the speed
    // lies beyond what the clock can hold.
    using Micros = std::chrono::duration<double, std::micro>;
    const double due = double(pending.micros - firstMicros + loopShift) / speed;
    const Clock::time_point current = now();
    if (Micros(current - base).count() > due + Micros(longestLag).count())
        base = current - std::chrono::duration_cast<Clock::duration>(Micros(due));
    if (due > Micros(deadline - base).count()) {
        sleepUntil(deadline);
        return false;
    }
    sleepUntil(base + std::chrono::duration_cast<Clock::duration>(Micros(due)));
    hasPending = false;
    std::swap(record, pending);
    return true;
}

bool Playback::fetch()
{
    if (finished)
        return false;
    RecordingReader::Result result = reader->next(pending);
    if (result != RecordingReader::Result::Record) {
        if (!told && onEnd)
            onEnd(reader->end(), result != RecordingReader::Result::End);
        told = true;
        const std::uint64_t last = reader->lastMicros();
        if (!loop || reader->records() == 0 || !reader->rewind()) {
            finished = true;
            return false;
        }
        const std::uint64_t pause = seam.pause(firstMicros, last, double(usbFrameMicros) * speed);
        const std::uint64_t shiftBefore = loopShift;
        seam.clear();
        result = reader->next(pending);
        if (result != RecordingReader::Result::Record) {
            finished = true;
            return false;
        }
        loopShift = shiftBefore + (last - firstMicros) + pause - (pending.micros - firstMicros);
    }
    seam.count(pending);
    if (!started) {
        started = true;
        firstMicros = pending.micros;
        base = now();
    }
    hasPending = true;
    return true;
}

Playback::Clock::time_point Playback::now() const
{
    return Clock::now();
}

void Playback::sleepUntil(Clock::time_point when)
{
    std::this_thread::sleep_until(when);
}

std::unique_ptr<Playback> makePlayback(const std::string &path, bool loop, double speed, std::string &error)
{
    if (!(speed >= Playback::slowest && speed <= Playback::fastest)) {
        error = "playback speed out of range";
        return nullptr;
    }
    auto reader = std::make_unique<RecordingReader>();
    if (!reader->open(path, error))
        return nullptr;
    return std::make_unique<Playback>(std::move(reader), loop, speed);
}
