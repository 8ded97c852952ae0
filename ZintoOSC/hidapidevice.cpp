/*
 * Reaches the board through hidapi and supplies the device that main hands to the bridge. A single
 * handle carries the state: open() sets it, read() needs it, and close() clears it.
 */
#include "hidapidevice.h"

#include <hidapi/hidapi.h>

namespace {

constexpr unsigned short leonardoProduct = 0x8036;
constexpr unsigned short leonardoVendors[] = {0x2341, 0x2A03};

} // namespace

std::unique_ptr<HidDevice> makeHidDevice()
{
    return std::make_unique<HidapiDevice>();
}

HidapiDevice::~HidapiDevice()
{
    close();
}

bool HidapiDevice::open()
{
    for (unsigned short vendor : leonardoVendors) {
        // The null serial number accepts a board with any serial.
        handle = hid_open(vendor, leonardoProduct, nullptr);
        if (handle)
            return true;
    }
    return false;
}

int HidapiDevice::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    return hid_read_timeout(handle, buffer, length, timeoutMs);
}

void HidapiDevice::close()
{
    if (handle)
        hid_close(handle);
    // Cleared so that a second close(), such as the destructor's, does nothing.
    handle = nullptr;
}
