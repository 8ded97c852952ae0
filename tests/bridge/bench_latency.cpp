// Latency from a report written by the board to the OSC datagram received:
// a producer writes value reports at 1 kHz (the USB limit) into a pipe that
// stands for the board behind the device seam; the real reader loop reads,
// decodes and sends; a UDP receiver on loopback stamps the first and the
// last message of each report. Then the spread of each report's ten
// datagrams at the receiver, by the kernel's receive time stamps: the
// bridge's, against the same datagrams by a bare sendto() loop and by one
// bare sendmmsg() call. The reader runs as the program runs it: on a thread
// of its own beside the pipeline's, handing each report over through the
// dispatcher.
#include "benchgoal.h"
#include "boardreaders.h"
#include "connectors.h"
#include "hiddevice.h"
#include "reports.h"
#include "udpreceiver.h"
#include "localbridge.h"
#include "pipelinethread.h"
#include "oscaddress.h"

#include <lo/lo.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// A listener on loopback that reads each datagram's kernel receive time
// (SO_TIMESTAMPNS): when it arrived, however late the listener reads it. It
// reads in rounds, without waiting in the kernel, so that no datagram wakes
// it while a report is being sent; its buffer holds what comes meanwhile.
class StampingReceiver
{
public:
    StampingReceiver()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        const int bufferSize = 4 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            boundPort = ntohs(address.sin_port);
    }
    ~StampingReceiver() { ::close(fd); }
    StampingReceiver(const StampingReceiver &) = delete;
    StampingReceiver &operator=(const StampingReceiver &) = delete;

    sockaddr_in address() const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(boundPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return to;
    }

    // The next datagram's last float and kernel receive time in
    // nanoseconds; false when none is there.
    bool receive(float &value, long long &stamp)
    {
        unsigned char data[512];
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(timespec))];
        iovec piece{data, sizeof data};
        msghdr header{};
        header.msg_iov = &piece;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(fd, &header, MSG_DONTWAIT);
        if (size < 4)
            return false;
        value = lastFloat(Datagram(data, data + size));
        stamp = 0;
        for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_TIMESTAMPNS) {
                timespec at;
                std::memcpy(&at, CMSG_DATA(c), sizeof at);
                stamp = at.tv_sec * 1000000000LL + at.tv_nsec;
            }
        return stamp != 0;
    }

private:
    int fd = -1;
    int boundPort = 0;
};

// Per report (its value), the microseconds from its first datagram's
// arrival to its last's, sorted; reports that lost a datagram are left out.
std::vector<double> spreads(StampingReceiver &receiver, int count)
{
    std::vector<long long> first(std::size_t(count), 0), last(std::size_t(count), 0);
    std::vector<int> arrived(std::size_t(count), 0);
    float value = 0;
    long long stamp = 0;
    // Rounds 20 ms apart, until half a second without a datagram once they
    // came (three seconds before).
    for (int idle = 0, rounds = 0; idle < (rounds > 0 ? 25 : 150); ++idle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (receiver.receive(value, stamp)) {
            idle = -1;
            rounds = 1;
            const int report = int(value);
            if (report < 0 || report >= count)
                continue;
            const std::size_t r = std::size_t(report);
            if (arrived[r]++ == 0)
                first[r] = stamp;
            last[r] = stamp;
        }
    }
    std::vector<double> result;
    for (std::size_t r = 0; r < std::size_t(count); ++r)
        if (arrived[r] == sensors)
            result.push_back(double(last[r] - first[r]) / 1000.0);
    std::sort(result.begin(), result.end());
    return result;
}

// Sends reports of ten datagrams at 1 kHz by send(report's datagrams).
void paced(const std::function<void(const std::vector<Datagram> &)> &send)
{
    const auto start = Clock::now() + std::chrono::milliseconds(20);
    for (int i = 0; i < reports; ++i) {
        const std::vector<Datagram> datagrams = soundDatagrams(sensors, float(i));
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        send(datagrams);
    }
}

void printSpread(const char *label, const std::vector<double> &sorted, double median)
{
    std::printf("  %-24s p50 %6.1f us   p99 %6.1f us   (%zu reports whole)", label, percentile(sorted, 50),
                percentile(sorted, 99), sorted.size());
    if (median > 0)
        std::printf("   %.2f x the sendto loop's median", percentile(sorted, 50) / median);
    std::printf("\n");
}

// The first-to-last spread of each report at a listener that reads while
// sendAll sends.
std::vector<double> measureSpreads(const std::function<void(const sockaddr_in &)> &sendAll)
{
    StampingReceiver receiver;
    std::vector<double> result;
    std::thread listener([&] { result = spreads(receiver, reports); });
    sendAll(receiver.address());
    listener.join();
    return result;
}

// The ten sensors' info reports, written to the board's end of the pipe.
bool announceSensors(int board)
{
    for (int s = 1; s <= sensors; ++s) {
        const Report info = infoReport(static_cast<unsigned char>(s), "Sound", "f");
        if (::write(board, info.data(), info.size()) != ssize_t(info.size()))
            return false;
    }
    return true;
}

// Report i carries the value i on all ten sensors.
Report reportOf(int i)
{
    std::vector<RecordBytes> records;
    for (int s = 1; s <= sensors; ++s)
        records.push_back({static_cast<unsigned char>(s), 0, float(i)});
    return valueReport(records);
}

// The bridge's, through the reader loop and the sender, fed by a pipe.
void bridgeSends(const sockaddr_in &to)
{
    int board[2];
    if (::pipe(board) != 0)
        return;
    LocalBridge local(ntohs(to.sin_port));
    if (!announceSensors(board[1]))
        return;
    PipelineThread pipeline(local.bridge);
    BoardReaders readers(local.bridge.dispatcher(), {});
    readers.add(std::make_unique<PipeDevice>(board[0]));
    const auto start = Clock::now() + std::chrono::milliseconds(50);
    for (int i = 0; i < reports; ++i) {
        const Report report = reportOf(i);
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        if (::write(board[1], report.data(), report.size()) != ssize_t(report.size()))
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    readers.stop();
    pipeline.finish();
    ::close(board[0]);
    ::close(board[1]);
}

// One sendto per datagram on an unconnected socket, as liblo sends.
void sendtoLoopSends(const sockaddr_in &to)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    paced([&](const std::vector<Datagram> &datagrams) {
        for (const Datagram &d : datagrams)
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    });
    ::close(fd);
}

// One sendmmsg per report on a connected socket.
void sendmmsgSends(const sockaddr_in &to)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return;
    paced([&](const std::vector<Datagram> &datagrams) {
        std::vector<iovec> pieces;
        for (const Datagram &d : datagrams)
            pieces.push_back({const_cast<unsigned char *>(d.data()), d.size()});
        std::vector<mmsghdr> headers(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            headers[i].msg_hdr.msg_iov = &pieces[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        ::sendmmsg(fd, headers.data(), unsigned(headers.size()), 0);
    });
    ::close(fd);
}

int printSpreads()
{
    const std::vector<double> bridge = measureSpreads(bridgeSends);
    const std::vector<double> loop = measureSpreads(sendtoLoopSends);
    const std::vector<double> batch = measureSpreads(sendmmsgSends);
    if (bridge.empty() || loop.empty() || batch.empty())
        return 1;
    std::printf("spread of one report's ten datagrams at the receiver (kernel receive times, first to last), "
                "%d reports at 1 kHz:\n",
                reports);
    const double loopMedian = percentile(loop, 50);
    printSpread("bare sendto loop:", loop, 0);
    printSpread("bare sendmmsg:", batch, loopMedian);
    printSpread("bridge:", bridge, loopMedian);
    benchGoal("spread of a report, bridge's median / sendto loop's", percentile(bridge, 50) / loopMedian,
              Goal::AtMost, 0.6, "x");
    return 0;
}

// Goal: the first message of a report on its way within this, 99 times in 100.
constexpr double firstMessageGoalUs = 100;

// The latency measurement.
int measure()
{
    UdpReceiver receiver;
    int board[2];
    if (!receiver.isBound() || ::pipe(board) != 0)
        return 1;

    LocalBridge local(receiver.port());
    ZintoOSC &bridge = local.bridge;
    if (!announceSensors(board[1]))
        return 1;
    PipelineThread pipeline(bridge);
    BoardReaders readers(bridge.dispatcher(), {});
    readers.add(std::make_unique<PipeDevice>(board[0]));

    // Report i carries the value i on all ten sensors; the last sensor's
    // message is the last one the report produces.
    std::vector<Clock::time_point> written(reports);
    std::thread producer([&] {
        const auto start = Clock::now() + std::chrono::milliseconds(50);
        for (int i = 0; i < reports; ++i) {
            const Report report = reportOf(i);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
            written[std::size_t(i)] = Clock::now();
            if (::write(board[1], report.data(), report.size()) != ssize_t(report.size()))
                return;
        }
    });

    // Per report: when its first message (sensor 1) and its last (sensor 10) arrived.
    const std::string firstAddress = zintoboard::oscAddress(zintoboard::connectorName(1, "Sound"));
    const std::string lastAddress = zintoboard::oscAddress(zintoboard::connectorName(sensors, "Sound"));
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
    readers.stop();
    pipeline.finish();
    ::close(board[0]);
    ::close(board[1]);

    std::printf("latency from a report written to the pipe to its OSC datagrams received, %d reports at 1 kHz,\n"
                "ten one-channel sensors per report, the reader on a thread of its own, as the program reads:\n",
                reports);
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
        if (arrivals == &firstArrivals)
            benchGoal("first message p99, as the program reads", percentile(latencies, 99), Goal::AtMost,
                      firstMessageGoalUs, "us");
    }
    return 0;
}

} // namespace

int main()
{
    return measure() + printSpreads();
}
