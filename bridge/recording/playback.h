#pragma once

#include "loopseam.h"
#include "recordingreader.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// A recording played in time: each call delivers the next record at its
// recorded offset from the first (divided by the speed), so the decoder,
// sensor tables, conditioning and sinks see what they saw when it was
// recorded. With loop, the end is followed by the first record again after
// the pause of a LoopSeam; without, it stays silent after the last record,
// as boards that stopped sending. Every start() begins from the beginning.
class Playback
{
public:
    using Clock = std::chrono::steady_clock;

    // The speeds a recording plays at, 1 as recorded.
    static constexpr double slowest = 0.01;
    static constexpr double fastest = 100.0;

    // reader: opened (see makePlayback).
    Playback(std::unique_ptr<RecordingReader> reader, bool loop, double speed);
    virtual ~Playback() = default;

    // Told once, from the playing thread, when the recording ends, is cut
    // off or damaged: the line saying so, and whether it is a fault.
    std::function<void(const std::string &message, bool fault)> onEnd;

    // The recording's header (JSON text).
    const std::string &header() const { return reader->header(); }

    // The recording's format version.
    int version() const { return reader->version(); }

    // From the first record.
    bool start();
    // The next record as soon as it is due; false after timeoutMs without one.
    bool next(RecordingReader::Record &record, int timeoutMs);

protected:
    // The clock the reports are timed by; the fuzzer puts one of its own in
    // its place, so that no run waits.
    virtual Clock::time_point now() const;
    virtual void sleepUntil(Clock::time_point when);

private:
    bool nextWithin(RecordingReader::Record &record, Clock::time_point deadline);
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
    LoopSeam seam;
};

// The recording at path, played (speed: slowest to fastest). Null, with a
// one-line error, for a file that is not a recording or cannot be read.
std::unique_ptr<Playback> makePlayback(const std::string &path, bool loop, double speed,
                                                   std::string &error);
