#pragma once

#include "hiddevice.h"
#include "recordingreader.h"
#include "statusevents.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// A recording played behind the device seam: each read delivers the next
// recorded report at its recorded offset from the first (divided by the
// speed), so the decoder, sensor table, conditioning and sinks see what
// they saw when it was recorded. With loop, the end is followed by the
// first report again after the recording's mean report interval, and never
// sooner than the board could have sent the pass (a millisecond a report);
// without, the device stays silent after the last report, as a board that
// stopped sending. Every open() starts from the beginning.
class PlaybackDevice : public HidDevice
{
public:
    using Clock = std::chrono::steady_clock;

    // The speeds a recording plays at, 1 as recorded.
    static constexpr double slowest = 0.01;
    static constexpr double fastest = 100.0;

    // reader: opened (see makePlaybackDevice).
    PlaybackDevice(std::unique_ptr<RecordingReader> reader, bool loop, double speed);

    // Told once, from the reader's thread, when the recording ends, is cut
    // off or damaged: the line saying so, and whether it is a fault.
    std::function<void(const std::string &message, bool fault)> onEnd;

    // The recording's header (JSON text).
    const std::string &header() const { return reader->header(); }

    bool open() override;
    // The next report as soon as it is due, or 0 after timeoutMs (no limit
    // when negative) without one.
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override {}
    // Nothing another bridge could share, so no lock.
    std::string path() const override { return zintoboard::status::board::recordingPath; }

protected:
    // The clock the reports are timed by; the fuzzer puts one of its own in
    // its place, so that no run waits.
    virtual Clock::time_point now() const;
    virtual void sleepUntil(Clock::time_point when);

private:
    int readWithin(unsigned char *buffer, std::size_t length, Clock::time_point deadline);
    // Fetches the next record into pending; false at the end.
    bool fetch();

    std::unique_ptr<RecordingReader> reader;
    bool loop;
    double speed;
    RecordingReader::Record pending;
    bool hasPending = false;
    bool finished = false;
    bool told = false;
    // Where the pass's times start: the first record's time, and the moment
    // it is played.
    std::uint64_t firstMicros = 0;
    bool started = false;
    Clock::time_point base;
    // Added to the recorded times from the second pass on.
    std::uint64_t loopShift = 0;
};

// The recording at path, played as a device (speed: slowest to fastest). Null, with a one-line error, for a file that is not a
// recording or cannot be read.
std::unique_ptr<PlaybackDevice> makePlaybackDevice(const std::string &path, bool loop, double speed,
                                                   std::string &error);
