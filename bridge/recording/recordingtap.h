#pragma once

#include "hiddevice.h"

#include <memory>
#include <string>

class Recorder;

// The recorder stage of one board: a device that hands on every read of
// the device it wraps and appends it to the recording that every board's
// tap shares. The board enters the recording with its first read and
// leaves it when the tap goes, which is when its reader ends: the board is
// gone for good.
class RecordingTap : public HidDevice
{
public:
    RecordingTap(std::unique_ptr<HidDevice> device, std::shared_ptr<Recorder> recorder);
    ~RecordingTap() override;
    RecordingTap(const RecordingTap &) = delete;
    RecordingTap &operator=(const RecordingTap &) = delete;

    bool open() override;
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override { device->close(); }
    std::string path() const override { return device->path(); }
    std::string error() const override { return device->error(); }

private:
    std::unique_ptr<HidDevice> device;
    std::shared_ptr<Recorder> recorder;
    // The board's number in the recording; below 0 before its first read
    // (or with no number left).
    int board = -1;
    bool added = false;
};
