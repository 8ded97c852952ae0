#pragma once

#include <cstddef>
#include <memory>

// The four device calls of the reader, with the results hidapi gives:
// open/close of the board and a read that waits at most timeoutMs.
class HidDevice
{
public:
    virtual ~HidDevice() = default;

    // Opens the board; true when it is open now.
    virtual bool open() = 0;
    // One input report with its report ID in byte 0: the number of bytes
    // delivered, 0 when none arrived within timeoutMs, -1 on an error such as
    // the board being unplugged.
    virtual int read(unsigned char *buffer, std::size_t length, int timeoutMs) = 0;
    virtual void close() = 0;
};

// The device that main hands to the bridge. Defined next to the hidapi
// adapter (hidapidevice.cpp). A program built from main.cpp and
// zintoosc_core may link its own definition instead, e.g. a device that
// replays recorded reports:
//   add_executable(ZintoOSC_replay ${ZINTOOSC_MAIN} replaydevice.cpp)
//   target_link_libraries(ZintoOSC_replay PRIVATE zintoosc_core)
std::unique_ptr<HidDevice> makeHidDevice();
