// Throughput of the bridge against the system call it ends in: value reports
// of ten one-channel sensors (ten messages a report, the worst case) go
// through the real reader loop, decoder, sensor table and OSC sender to one
// or two UDP receivers on loopback; then the same datagrams go out by bare
// sendto(), one per message. A third series runs with range mapping and
// 1-euro smoothing on every channel, a fourth records every report into a
// file (--record), a fifth sends bundles (--bundle-to) to a listener with
// the system's default receive buffer.
#include "benchgoal.h"
#include "conditioning.h"
#include "connectors.h"
#include "hidcommunication.h"
#include "pipelinethread.h"
#include "queuedreceiver.h"
#include "hiddevice.h"
#include "reports.h"
#include "udpreceiver.h"
#include "oscsender.h"
#include "recorder.h"
#include "recordingtap.h"
#include "zintoosc.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr int reportsPerRun = 4000;
constexpr int runs = 5;
constexpr int sensors = 10;
constexpr double usbReportsPerSecond = 1000.0;

using Clock = std::chrono::steady_clock;

// Announces the sensors, then delivers the same value report again and
// again: as fast as it is read, or paced at a given rate.
class RepeatingDevice : public HidDevice
{
public:
    RepeatingDevice(std::vector<Report> announcements, Report values, int count, double reportsPerSecond = 0)
        : announcements(std::move(announcements)), values(std::move(values)), remaining(count),
          pace(reportsPerSecond > 0 ? std::chrono::duration<double>(1.0 / reportsPerSecond) : Pace{})
    {
    }

    bool open() override { return true; }
    int read(unsigned char *buffer, std::size_t, int) override
    {
        const Report *next = &values;
        if (announced < announcements.size())
            next = &announcements[announced++];
        else if (remaining-- <= 0) {
            onEnd();
            return 0;
        } else if (pace > Pace{}) {
            if (start == Clock::time_point{})
                start = Clock::now();
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(pace * double(delivered++)));
        }
        std::memcpy(buffer, next->data(), next->size());
        return int(next->size());
    }
    void close() override {}

    std::function<void()> onEnd;

private:
    using Pace = std::chrono::duration<double>;
    std::vector<Report> announcements;
    Report values;
    std::size_t announced = 0;
    int remaining;
    Pace pace;
    Clock::time_point start;
    long delivered = 0;
};

// Empties the receiver's socket while a run sends, as a listening program would.
class Drain
{
public:
    explicit Drain(UdpReceiver &receiver)
        : thread([this, &receiver] {
              while (!stopping)
                  if (receiver.receive(20))
                      ++count;
          })
    {
    }
    ~Drain()
    {
        stopping = true;
        thread.join();
    }

    std::atomic<long> count{0};

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// A listener with the system's default receive buffer that counts the
// datagrams it gets, reading as fast as it can.
class DefaultBufferListener
{
public:
    DefaultBufferListener()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            boundPort = ntohs(address.sin_port);
        // Waits in recv, as a receiving program does; wakes to see whether to stop.
        const timeval wake{0, 20000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wake, sizeof wake);
        thread = std::thread([this] {
            unsigned char data[65536];
            while (!stopping)
                if (::recv(fd, data, sizeof data, 0) > 0)
                    ++count;
        });
    }
    ~DefaultBufferListener()
    {
        stopping = true;
        thread.join();
        ::close(fd);
    }
    DefaultBufferListener(const DefaultBufferListener &) = delete;
    DefaultBufferListener &operator=(const DefaultBufferListener &) = delete;

    int port() const { return boundPort; }
    std::atomic<long> count{0};

private:
    int fd = -1;
    int boundPort = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Mapping and smoothing on every channel of the benchmark's sensors.
std::shared_ptr<const ConditioningConfig> mapAndSmoothAll()
{
    ChannelConditioning channel;
    channel.mapped = true;
    channel.output = {0, 1};
    channel.smoothing = OneEuroFilter::Parameters{1.0, 0.01, 1.0};
    ConnectorConditioning connector;
    connector.otherChannels = channel;
    auto config = std::make_shared<ConditioningConfig>();
    for (int s = 1; s <= sensors; ++s)
        config->byConnector[s] = {"", connector};
    return config;
}

// Messages per second through the bridge, each message to every port.
// With recording set, every report is recorded into that file.
// With bundles, the ports receive bundles; with a pace, the board sends
// that many reports a second.
double bridgeRun(const std::vector<int> &ports, const std::shared_ptr<const ConditioningConfig> &conditioned,
                 const std::string &recording, bool bundles = false, double reportsPerSecond = 0)
{
    std::vector<Report> announcements;
    std::vector<RecordBytes> records;
    for (int s = 1; s <= sensors; ++s) {
        announcements.push_back(infoReport(static_cast<unsigned char>(s), "Sound", "f"));
        records.push_back({static_cast<unsigned char>(s), 0, 512.0f});
    }
    std::vector<zintoboard::Destination> destinations;
    for (int port : ports) {
        destinations.push_back({"127.0.0.1", port});
        destinations.back().bundles = bundles;
    }
    OscSender sender(destinations);
    sender.open();
    ZintoOSC bridge({&sender});
    Conditioning conditioning;
    conditioning.setConfig(conditioned);
    bridge.setConditioning(&conditioning);
    auto device = std::make_unique<RepeatingDevice>(announcements, valueReport(records), reportsPerRun, reportsPerSecond);
    RepeatingDevice *repeating = device.get();
    std::unique_ptr<HidDevice> read = std::move(device);
    if (!recording.empty()) {
        auto recorder = std::make_shared<Recorder>(recording, recording::oneBoardVersion);
        std::string error;
        if (!recorder->start("{}", error))
            return 0;
        read = std::make_unique<RecordingTap>(std::move(read), recorder);
    }
    QueuedReceiver receiver(bridge.dispatcher(), 0);
    HIDCommunication reader(&receiver, std::move(read));
    repeating->onEnd = [&reader] { reader.stop(); };

    const auto start = Clock::now();
    PipelineThread pipeline(bridge);
    reader.run();
    pipeline.finish();
    return reportsPerRun * sensors / secondsSince(start);
}

// Messages per second by bare sendto(), as liblo calls it.
// Messages per second; each message goes to every port in turn, as the
// bridge sends to its destinations.
double bareRun(const std::vector<int> &ports)
{
    const std::vector<Datagram> datagrams = soundDatagrams(sensors, 512.0f);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<sockaddr_in> destinations;
    for (int port : ports) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        destinations.push_back(to);
    }

    const auto start = Clock::now();
    for (int r = 0; r < reportsPerRun; ++r)
        for (const Datagram &d : datagrams)
            for (const sockaddr_in &to : destinations)
                ::sendto(fd, d.data(), d.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    const double rate = reportsPerRun * sensors / secondsSince(start);
    ::close(fd);
    return rate;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures
{
    double bridge = 0;
    double ratio = 0; // bridge/bare, the median of the runs' ratios
    long sent = 0;
};

// Runs alternate, and each bridge run is compared with the bare run next to
// it, so that load from other processes weighs on both alike.
Figures measure(const std::vector<int> &ports, double &bare,
                const std::shared_ptr<const ConditioningConfig> &conditioned = nullptr, const std::string &recording = {})
{
    std::vector<double> bridgeRates, bareRates, ratios;
    Figures figures;
    for (int run = 0; run < runs; ++run) {
        bridgeRates.push_back(bridgeRun(ports, conditioned, recording));
        bareRates.push_back(bareRun({ports.front()}));
        ratios.push_back(bridgeRates.back() / bareRates.back());
        figures.sent += long(ports.size() + 1) * reportsPerRun * sensors;
    }
    figures.bridge = median(bridgeRates);
    figures.ratio = median(ratios);
    bare = median(bareRates);
    return figures;
}

} // namespace

int main()
{
    UdpReceiver first, second;
    if (!first.isBound() || !second.isBound())
        return 1;
    Drain drainFirst(first), drainSecond(second);
    double bare = 0;
    const Figures one = measure({first.port()}, bare);
    double bareAgain = 0;
    const Figures two = measure({first.port(), second.port()}, bareAgain);
    // The same two destinations by bare sendto: on a machine with few cores
    // the second listener competes with the sender, for the bridge and for
    // sendto alike.
    std::vector<double> bareTwoRates;
    for (int run = 0; run < runs; ++run)
        bareTwoRates.push_back(bareRun({first.port(), second.port()}));
    const double bareTwo = median(bareTwoRates);
    double bareConditioned = 0;
    const Figures conditioned = measure({first.port()}, bareConditioned, mapAndSmoothAll());
    char folder[] = "/tmp/zinto-bench-throughput-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string recordingFile = std::string(folder) + "/take.zrec";
    double bareRecorded = 0;
    const Figures recorded = measure({first.port()}, bareRecorded, nullptr, recordingFile);
    std::remove(recordingFile.c_str());
    ::rmdir(folder);
    // Bundles, each report's ten messages in one datagram: as fast as the
    // bridge goes, then at the message rate one datagram per message
    // reached, to a listener with the default receive buffer.
    std::vector<double> bundledRates;
    for (int run = 0; run < runs; ++run)
        bundledRates.push_back(bridgeRun({first.port()}, nullptr, {}, true));
    const double bundled = median(bundledRates);
    // The same pace one message a datagram, for comparison.
    long received[2] = {0, 0};
    for (bool bundles : {true, false}) {
        DefaultBufferListener listener;
        for (int run = 0; run < runs; ++run)
            bridgeRun({listener.port()}, nullptr, {}, bundles, one.bridge / sensors);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        received[bundles ? 0 : 1] = listener.count;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::printf("throughput, ten one-channel sensors per value report, median of %d runs of %d reports:\n", runs,
                reportsPerRun);
    std::printf("  bare sendto:          %9.0f messages/s  %6.2f us/message\n", bare, 1e6 / bare);
    for (const auto &[label, f] : {std::pair{"one destination: ", &one}, {"two destinations:", &two},
                                   {"one, conditioned:", &conditioned}, {"one, recording: ", &recorded}})
        std::printf("  bridge, %s %9.0f reports/s  %9.0f messages/s  %6.2f us/message  %3.0f %% of bare sendto\n",
                    label, f->bridge / sensors, f->bridge, 1e6 / f->bridge, 100.0 * f->ratio);
    std::printf("  bare sendto, two destinations: %9.0f messages/s (the bridge reaches %.0f %% of it)\n", bareTwo,
                100.0 * two.bridge / bareTwo);
    std::printf("  (conditioned: range mapping and 1-euro smoothing on every channel)\n");
    std::printf("  recording overhead: the recording bridge reaches %.1f %% of the bridge's rate (ratio of the "
                "medians of bridge/bare)\n",
                100.0 * recorded.ratio / one.ratio);
    std::printf("  bridge, bundles:          %9.0f reports/s  %9.0f messages/s  %6.2f us/message\n"
                "    %.1fx one datagram per message by bare sendto, %.1fx the bridge without bundles\n",
                bundled / sensors, bundled, 1e6 / bundled, bundled / bare, bundled / one.bridge);
    std::printf("  at %.0f messages/s (the bridge's rate without bundles), a listener with the default receive\n"
                "  buffer received %ld of %ld bundles, and %ld of %ld datagrams of one message each\n",
                one.bridge, received[0], long(runs) * reportsPerRun, received[1], long(runs) * reportsPerRun * sensors);
    std::printf("  bridge (one destination)/USB limit of %.0f reports/s: %.0fx\n", usbReportsPerSecond,
                one.bridge / sensors / usbReportsPerSecond);
    std::printf("  datagrams received by the listeners: %ld of %ld\n",
                drainFirst.count.load() + drainSecond.count.load(),
                one.sent + two.sent + conditioned.sent + recorded.sent + 2L * runs * reportsPerRun * sensors
                    + long(runs) * reportsPerRun);
    benchGoal("one destination, % of bare sendto", 100.0 * one.ratio, Goal::AtLeast, 90, "%");
    benchGoal("two destinations, % of bare sendto", 100.0 * two.ratio, Goal::AtLeast, 40, "%");
    benchGoal("conditioned, % of bare sendto", 100.0 * conditioned.ratio, Goal::AtLeast, 70, "%");
    benchGoal("bundles, times one datagram per message by bare sendto", bundled / bare, Goal::AtLeast, 5, "x");
    benchGoal("bundles lost at the rate without bundles", double(long(runs) * reportsPerRun - received[0]),
              Goal::AtMost, 0, "bundles");
    return 0;
}
