// Latency from a report written by the board to the OSC datagram received:
// a producer writes value reports at 1 kHz (the USB limit) into a pipe that
// stands for the board behind the device seam; the real reader loop reads,
// decodes and sends; a UDP receiver on loopback stamps the first and the
// last message of each report. Measured twice: the reader handing each
// report to the pipeline directly, and as the program runs it, the reader on
// a thread of its own handing it through the queue to the pipeline's thread.
#include "boardreaders.h"
#include "connectors.h"
#include "hidcommunication.h"
#include "hiddevice.h"
#include "reports.h"
#include "udpreceiver.h"
#include "localbridge.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int reports = 2000;
constexpr int sensors = 10;
constexpr std::size_t reportSize = 62;

using Clock = std::chrono::steady_clock;

// A board on the read end of a pipe: one report per read, waiting in poll()
// for at most the time-out, as hid_read_timeout does.
class PipeDevice : public HidDevice
{
public:
    explicit PipeDevice(int fd)
        : fd(fd)
    {
    }

    bool open() override { return true; }
    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override
    {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, timeoutMs) != 1)
            return 0;
        return int(::read(fd, buffer, std::min(length, reportSize)));
    }
    void close() override {}

private:
    int fd;
};

// The last four bytes of a one-float message: the value, big-endian.
float lastFloat(const Datagram &datagram)
{
    const unsigned char *b = datagram.data() + datagram.size() - 4;
    const std::uint32_t bits = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double percentile(const std::vector<double> &sorted, double p)
{
    return sorted[std::min(sorted.size() - 1, std::size_t(p / 100.0 * double(sorted.size())))];
}

} // namespace

// One measurement; queued: through the queue, as the program reads.
int measure(bool queued)
{
    UdpReceiver receiver;
    int board[2];
    if (!receiver.isBound() || ::pipe(board) != 0)
        return 1;

    LocalBridge local(receiver.port());
    ZintoOSC &bridge = local.bridge;
    for (int s = 1; s <= sensors; ++s) {
        const Report info = infoReport(static_cast<unsigned char>(s), "Sound", "f");
        if (::write(board[1], info.data(), info.size()) != ssize_t(info.size()))
            return 1;
    }
    HIDCommunication reader(&bridge, std::make_unique<PipeDevice>(board[0]));
    BoardReaders readers(bridge.queue(), {});
    std::thread loop;
    if (queued) {
        readers.add(std::make_unique<PipeDevice>(board[0]));
        loop = std::thread([&bridge, &readers] { bridge.run(readers); });
    } else {
        loop = std::thread([&reader] { reader.run(); });
    }

    // Report i carries the value i on all ten sensors; the last sensor's
    // message is the last one the report produces.
    std::vector<Clock::time_point> written(reports);
    std::thread producer([&] {
        const auto start = Clock::now() + std::chrono::milliseconds(50);
        for (int i = 0; i < reports; ++i) {
            std::vector<RecordBytes> records;
            for (int s = 1; s <= sensors; ++s)
                records.push_back({static_cast<unsigned char>(s), 0, float(i)});
            const Report report = valueReport(records);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
            written[std::size_t(i)] = Clock::now();
            if (::write(board[1], report.data(), report.size()) != ssize_t(report.size()))
                return;
        }
    });

    // Per report: when its first message (sensor 1) and its last (sensor 10) arrived.
    const std::string firstAddress = "/zinto/" + zintoboard::connectorName(1, "Sound");
    const std::string lastAddress = "/zinto/" + zintoboard::connectorName(sensors, "Sound");
    std::vector<std::pair<int, Clock::time_point>> firstArrivals, lastArrivals;
    while (lastArrivals.size() < std::size_t(reports)) {
        const auto datagram = receiver.receive(1000);
        if (!datagram)
            break;
        const auto now = Clock::now();
        const auto *address = reinterpret_cast<const char *>(datagram->data());
        if (firstAddress == address)
            firstArrivals.emplace_back(int(lastFloat(*datagram)), now);
        else if (lastAddress == address)
            lastArrivals.emplace_back(int(lastFloat(*datagram)), now);
    }
    producer.join();
    reader.stop();
    bridge.stop();
    loop.join();
    readers.stop();
    ::close(board[0]);
    ::close(board[1]);

    std::printf("latency from a report written to the pipe to its OSC datagrams received, %d reports at 1 kHz,\n"
                "ten one-channel sensors per report, %s:\n",
                reports, queued ? "through the queue to the pipeline's thread, as the program reads"
                                : "the reader handing them to the pipeline");
    for (const auto &[label, arrivals] : {std::pair{"first message", &firstArrivals}, {"last message ", &lastArrivals}}) {
        std::vector<double> latencies;
        for (const auto &[index, at] : *arrivals)
            if (index >= 0 && index < reports)
                latencies.push_back(std::chrono::duration<double, std::micro>(at - written[std::size_t(index)]).count());
        if (latencies.empty())
            return 1;
        std::sort(latencies.begin(), latencies.end());
        std::printf("  %s  p50 %7.1f us   p99 %7.1f us   max %7.1f us   (%zu received)\n", label,
                    percentile(latencies, 50), percentile(latencies, 99), latencies.back(), latencies.size());
    }
    return 0;
}

int main()
{
    return measure(false) + measure(true);
}
