// The recording reader (both format versions), the playback's timing, the
// boards' events and the CSV export, on any file. The first byte chooses
// how it is played:
//   bit 0: every check sum in the rest is made right first, so that the
//          fuzzer gets past them to the header, the lengths and the times;
//   bit 1: looped; bits 2-3: the speed (slowest, 1, fastest, 1).
// The playback runs on a clock of its own that moves only when it sleeps,
// so no run waits, and what it delivers is checked against the file: every
// record at its recorded offset divided by the speed, and a loop never
// faster than a board could send (a record a millisecond). Each record
// played goes through the boards' events into a pipeline.
#include "conditionconfig.h"
#include "conditionjson.h"
#include "csvexport.h"
#include "playback.h"
#include "recordedboards.h"
#include "recordingformat.h"
#include "recordingreader.h"
#include "zintoosc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = Playback::Clock;

// Every check sum where the layout puts it, made right.
void fixCheckSums(std::vector<unsigned char> &file)
{
    const std::size_t start = sizeof recording::magic;
    if (file.size() < start + 6)
        return;
    const std::uint32_t length = recording::getU32(&file[start + 2]);
    if (length > recording::longestHeader || start + 6 + std::size_t(length) + 4 > file.size())
        return;
    std::size_t at = start + 6 + length;
    recording::putU32(&file[at], recording::crc32(&file[start], 6 + length));
    // Version 2 has the board and the kind before the length.
    const std::size_t head = recording::getU16(&file[start]) >= recording::boardsVersion ? 12 : 10;
    for (at += 4; at + head <= file.size();) {
        const std::size_t end = at + head + recording::getU16(&file[at + head - 2]);
        if (end + 4 > file.size())
            return;
        recording::putU32(&file[end], recording::crc32(&file[at], end - at));
        at = end + 4;
    }
}

// Time passes only while the playback sleeps.
class PlaybackOnOwnClock : public Playback
{
public:
    using Playback::Playback;

    Clock::time_point current = Clock::time_point(std::chrono::hours(1));

protected:
    Clock::time_point now() const override { return current; }
    void sleepUntil(Clock::time_point when) override { current = std::max(current, when); }
};

void require(bool condition)
{
    if (!condition)
        std::abort();
}

double microsSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// Plays the recording at path and checks each read against a second
// reader's records.
void play(const std::string &path, bool loop, double speed)
{
    std::string error;
    std::unique_ptr<RecordingReader> opened = std::make_unique<RecordingReader>();
    RecordingReader expected;
    if (!opened->open(path, error) || !expected.open(path, error))
        return;
    PlaybackOnOwnClock playback(std::move(opened), loop, speed);
    // The most reports of one board (from its opening to its removal) in
    // the first pass, once it has ended.
    long perPass = -1;
    long busiest = 0;
    std::array<long, recording::mostBoards> reports{};
    playback.onEnd = [&perPass, &busiest](const std::string &, bool) { perPass = busiest; };
    require(playback.start());
    ZintoOSC bridge;
    RecordedBoards boards;
    const RecordedBoards::Hand hand = [&bridge](const BoardEvent &event) { bridge.handle(event); };

    const Clock::time_point start = playback.current;
    Clock::time_point passStart = start;
    std::uint64_t firstMicros = 0;
    long delivered = 0;
    bool firstPass = true;
    RecordingReader::Record played;
    RecordingReader::Record record;
    // A real clock never runs for centuries; neither does this one.
    const auto longest = std::chrono::hours(24 * 365 * 150);
    for (int reads = 0; reads < 600 && playback.current - start < longest; ++reads) {
        if (!playback.next(played, INT_MAX)) {
            if (perPass >= 0 && !loop)
                break;
            continue;
        }
        if (expected.next(record) != RecordingReader::Result::Record) {
            // The second pass of a loop begins.
            require(loop && expected.rewind() && expected.next(record) == RecordingReader::Result::Record);
            // The pass and its seam took at least a millisecond a report
            // of its busiest board.
            require(microsSince(passStart, playback.current) >= 1000.0 * double(std::max(1L, perPass)) - 1.0);
            passStart = playback.current;
            firstPass = false;
        } else if (delivered == 0) {
            firstMicros = record.micros;
        }
        require(played.board == record.board && played.kind == record.kind && played.bytes == record.bytes);
        if (firstPass && record.kind == recording::RecordKind::Report)
            busiest = std::max(busiest, ++reports[std::size_t(record.board)]);
        if (firstPass && record.kind == recording::RecordKind::Removed)
            reports[std::size_t(record.board)] = 0;
        if (firstPass) {
            // The first pass: each record at its offset, divided by the speed.
            const double due = double(record.micros - firstMicros) / speed;
            require(std::abs(microsSince(start, playback.current) - due) <= 1.0 + due * 1e-12);
        }
        boards.play(played, playback.current, hand);
        ++delivered;
    }
}

void exportCsv(RecordingReader &reader)
{
    static std::FILE *const sink = std::fopen("/dev/null", "w");
    // Mapping, smoothing and every gate, so that huge gaps go through the
    // filters and the gate's clock.
    static const std::shared_ptr<const ConditioningConfig> config = [] {
        auto read = std::make_shared<ConditioningConfig>();
        std::string error;
        require(readConditioning(R"({"connectors": {
            "A0": {"onChange": true, "heartbeat": 1000, "maxRate": 60,
                   "channels": {"*": {"in": [0, 1023], "out": [0, 1], "smooth": {"minCutoff": 1, "beta": 0.5}}}},
            "I2C1": {"channels": {"*": {"smooth": {"minCutoff": 2}, "deadband": 0.01}}}}})",
                                 *read, error));
        return read;
    }();
    CsvExport::write(reader, nullptr, sink);
    reader.rewind();
    CsvExport::write(reader, config, sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned mode = data[0];
    std::vector<unsigned char> file(data + 1, data + size);
    if (mode & 1)
        fixCheckSums(file);

    // The reader takes a path: a file in memory, named through /proc.
    const int fd = ::memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, file.data(), file.size()) != ssize_t(file.size()))
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    RecordingReader reader;
    std::string error;
    if (reader.open(path, error))
        exportCsv(reader);
    const double speeds[] = {Playback::slowest, 1.0, Playback::fastest, 1.0};
    play(path, mode & 2, speeds[(mode >> 2) & 3]);
    ::close(fd);
    return 0;
}
