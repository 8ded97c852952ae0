#pragma once

#include <atomic>
#include <memory>

class HidDevice;
struct HidReport;
class ZintoOSC;

// The reader loop: opens the board, retrying every 100 ms while there is
// none, reads and decodes its reports and hands them to the bridge. An error
// on read (unplugged, reset, reprogrammed) closes the device and goes back to
// searching.
class HIDCommunication
{
public:
    HIDCommunication(ZintoOSC *osc, std::unique_ptr<HidDevice> device);
    ~HIDCommunication();

    // Runs until stop(); the program never stops it.
    void run();
    // Ends run() after the current pass, from any thread; for tests and
    // benchmarks that drive the loop with a device of their own.
    void stop();

private:
    void openHID();
    void deliver(const HidReport &report);

    ZintoOSC *osc;
    std::atomic<bool> running{false};
    std::unique_ptr<HidDevice> device;
    bool deviceOpen = false;
};
