// What short dropouts cost: a board that sends a report every millisecond
// is gone for 1 ms every 50 ms (reads fail, opens fail); reports sent while
// the bridge has it closed are lost, as they are with a real board. The
// real reader loop reads it for three seconds.
#include "hidcommunication.h"
#include "pipelinethread.h"
#include "queuedreceiver.h"
#include "hiddevice.h"
#include "reports.h"
#include "sink.h"
#include "zintoosc.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto runTime = 3s;
constexpr auto period = 50ms;
constexpr auto dropout = 1ms;

class DroppingBoard : public HidDevice
{
public:
    DroppingBoard()
        : start(Clock::now())
    {
    }

    bool open() override
    {
        if (down())
            return false;
        // Reports sent while the board was closed are gone.
        next = std::max(next, due(Clock::now()));
        return true;
    }
    int read(unsigned char *buffer, std::size_t, int timeoutMs) override
    {
        if (down())
            return -1;
        const auto at = start + next * 1ms;
        if (at > Clock::now() + std::chrono::milliseconds(timeoutMs))
            return 0;
        std::this_thread::sleep_until(at);
        if (down())
            return -1;
        ++next;
        ++read_;
        std::memcpy(buffer, report.data(), report.size());
        return int(report.size());
    }
    void close() override {}

    long sent() const { return due(Clock::now()); }
    long reads() const { return read_; }

private:
    bool down() const { return (Clock::now() - start) % period < dropout; }
    long due(Clock::time_point t) const { return long((t - start) / 1ms); }

    const Clock::time_point start;
    const Report report = valueReport({{1, 0, 1}});
    long next = 0;
    long read_ = 0;
};

class NoSink : public Sink
{
public:
    void sensorValues(const Sensor &, const std::vector<float> &) override {}
};

} // namespace

int main()
{
    NoSink sink;
    ZintoOSC bridge({&sink});
    auto device = std::make_unique<DroppingBoard>();
    DroppingBoard *board = device.get();
    QueuedReceiver receiver(bridge.dispatcher(), 0);
    HIDCommunication reader(&receiver, std::move(device));
    PipelineThread pipeline(bridge);
    std::thread loop([&reader] { reader.run(); });
    std::this_thread::sleep_for(runTime);
    reader.stop();
    loop.join();
    pipeline.finish();

    const long sent = board->sent();
    const long lostToDropouts = sent * (dropout / 1us) / (period / 1us);
    std::printf("a board sending 1000 reports/s, gone for 1 ms every 50 ms, for %lld s:\n"
                "  %.1f %% of the reports read (%ld of %ld; %ld fall into the dropouts themselves)\n",
                static_cast<long long>(runTime.count()), 100.0 * double(board->reads()) / double(sent), board->reads(),
                sent, lostToDropouts);
    return 0;
}
