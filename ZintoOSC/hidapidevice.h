#pragma once

#include "hiddevice.h"

struct hid_device_;

// The board through hidapi (hidraw backend on Linux): a Leonardo running a
// sketch, of either vendor that the configurator programs.
class HidapiDevice : public HidDevice
{
public:
    HidapiDevice() = default;
    ~HidapiDevice() override;
    HidapiDevice(const HidapiDevice &) = delete;
    HidapiDevice &operator=(const HidapiDevice &) = delete;

    bool open() override;
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override;
    void close() override;

private:
    hid_device_ *handle = nullptr;
};
