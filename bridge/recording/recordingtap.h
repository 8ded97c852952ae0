#pragma once

#include "hiddevice.h"
#include "recordingwriter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The recorder stage: a device that hands on every read of the device it
// wraps and appends it to a recording, with the time it arrived. A write
// that fails stops the recording, never the reads.
class RecordingTap : public HidDevice
{
public:
    using Clock = std::chrono::steady_clock;

    struct Progress
    {
        std::string file;
        double seconds = 0;
        std::uint64_t bytes = 0;
        // Why the recording stopped; empty while it runs.
        std::string stopped;
    };

    RecordingTap(std::unique_ptr<HidDevice> device, std::string file);

    // Starts the recording (see RecordingWriter::open).
    bool start(const std::string &header, std::string &error);

    // Told from the reader's thread, about once a second while the
    // recording runs and once when it stops.
    std::function<void(const Progress &)> onProgress;
    // Where the recording stands now.
    Progress progress() const;

    bool open() override;
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override { device->close(); }
    std::string path() const override { return device->path(); }
    std::string error() const override { return device->error(); }

private:
    Progress progressAt(Clock::time_point now, const std::string &stopped = {}) const;
    void tell(Clock::time_point now, const std::string &stopped = {});
    void tellIfDue(Clock::time_point now);

    std::unique_ptr<HidDevice> device;
    std::string file;
    RecordingWriter writer;
    Clock::time_point started;
    Clock::time_point nextProgress;
};
