#pragma once

#include "hiddevice.h"

#include <string>

struct hid_device_;

// The board through hidapi (hidraw backend on Linux): a Leonardo running a
// sketch, of either vendor that the configurator programs; the one at a
// given path, or the first that no other bridge reads.
class HidapiDevice : public HidDevice
{
public:
    explicit HidapiDevice(std::string boardPath);
    ~HidapiDevice() override;
    HidapiDevice(const HidapiDevice &) = delete;
    HidapiDevice &operator=(const HidapiDevice &) = delete;

    bool open() override;
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override;
    std::string path() const override { return openPath; }
    std::string error() const override { return lastError; }

private:
    bool openPathOrFail(const std::string &path);

    const std::string boardPath;
    hid_device_ *handle = nullptr;
    std::string openPath;
    std::string lastError;
};
