#include "hidcommunication.h"

#include "hiddevice.h"
#include "hidreport.h"
#include "zintoosc.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto retryInterval = std::chrono::milliseconds(100);
// The read waits in poll() for a report, so a report is handed on as soon as
// it arrives and an idle loop wakes up only ten times a second.
constexpr int readTimeoutMs = 100;
// Larger than any report; the decoder takes only 62-byte reads.
constexpr int readBufferSize = 256;

} // namespace

HIDCommunication::HIDCommunication(ZintoOSC *osc, std::unique_ptr<HidDevice> device)
    : osc(osc), device(std::move(device))
{
}

HIDCommunication::~HIDCommunication()
{
    if (deviceOpen)
        device->close();
}

void HIDCommunication::run()
{
    running = true;
    unsigned char buffer[readBufferSize];
    while (running) {
        if (!deviceOpen) {
            openHID();
            if (!deviceOpen) {
                std::this_thread::sleep_for(retryInterval);
                continue;
            }
            osc->resetSettings();
        }
        const int n = device->read(buffer, sizeof buffer, readTimeoutMs);
        if (n < 0) {
            device->close();
            deviceOpen = false;
            continue;
        }
        deliver(decodeReport(buffer, n));
    }
}

void HIDCommunication::stop()
{
    running = false;
}

void HIDCommunication::openHID()
{
    deviceOpen = device->open();
}

void HIDCommunication::deliver(const HidReport &report)
{
    switch (report.kind) {
    case HidReport::Kind::Values:
        for (int r = 0; r < report.recordCount; ++r) {
            const ValueRecord &record = report.records[std::size_t(r)];
            osc->newValue(record.value, record.sensor, record.valueID);
        }
        break;
    case HidReport::Kind::Info:
        osc->signature(report.sensor, report.name, report.types);
        break;
    case HidReport::Kind::Ignored:
        break;
    }
}
