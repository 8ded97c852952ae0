// The bridge program recording and playing: a simulated board recorded
// while it sends, then played to a second listener; a recording left by a
// killed bridge; a recording stopped by a full disk while the bridge goes on.
#include "bridgerun.h"
#include "recordingfolder.h"
#include "recordingreader.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string> simulated{"--simulate", "A0=Sound Sensor", "D2=Button",
                                         "I2C1=3-Axis Digital Accelerometer (1.5g)", "--rate", "200"};

struct Arrival
{
    Datagram datagram;
    double micros; // after the first datagram
};

// Everything that arrives until quiet (no datagram) or until forMs have passed.
std::vector<Arrival> listen(UdpReceiver &receiver, int forMs, int quietMs = 1000)
{
    std::vector<Arrival> arrivals;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(forMs);
    Clock::time_point first;
    while (Clock::now() < until) {
        const auto datagram = receiver.receive(quietMs);
        if (!datagram)
            break;
        const Clock::time_point now = Clock::now();
        if (arrivals.empty())
            first = now;
        arrivals.push_back({*datagram, std::chrono::duration<double, std::micro>(now - first).count()});
    }
    return arrivals;
}

std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string> &more)
{
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

QJsonObject json(const std::string &line)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

// The status line of the given event that has the key, within timeoutMs.
std::optional<QJsonObject> statusLine(BridgeRun &bridge, const char *event, const char *key, int timeoutMs = 5000)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        const auto line = bridge.readLine(int(std::max<long>(1, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count())));
        if (!line)
            return std::nullopt;
        const QJsonObject object = json(*line);
        if (object.value("event").toString() == QLatin1String(event) && object.contains(QLatin1String(key)))
            return object;
    }
    return std::nullopt;
}

long recordsIn(const std::string &path)
{
    RecordingReader reader;
    std::string error;
    if (!reader.open(path, error))
        return -1;
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
    }
    return reader.records();
}

class RecordingBridge : public RecordingFolder
{
protected:

    std::string to(const UdpReceiver &receiver) const { return "127.0.0.1:" + std::to_string(receiver.port()); }

};

TEST_F(RecordingBridge, PlaysTheSameDatagramsInOrderAtTheRecordedTimes)
{
    UdpReceiver live, played;
    std::vector<Arrival> recorded;
    {
        BridgeRun bridge(ZINTOOSC_BINARY, with(simulated, {"--to", to(live), "--record", path}));
        recorded = listen(live, 3000);
    }
    ASSERT_GT(recorded.size(), 500u);

    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--to", to(played), "--status"});
    const auto replay = statusLine(player, "replay", "header");
    ASSERT_TRUE(replay);
    const QJsonObject setup = replay->value("header").toObject().value("setup").toObject();
    EXPECT_EQ(setup.value("sampleRate").toInt(), 200);
    EXPECT_EQ(setup.value("connectors").toObject().value("I2C1").toString(), "3-Axis Digital Accelerometer (1.5g)");
    const std::vector<Arrival> again = listen(played, 10000);

    // The bridge was killed between writing a report and sending its
    // values at most once, so the recording may hold one report more.
    ASSERT_GE(again.size(), recorded.size());
    EXPECT_LE(again.size(), recorded.size() + 10);
    std::vector<double> errors;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        ASSERT_EQ(again[i].datagram, recorded[i].datagram) << "datagram " << i;
        errors.push_back(std::abs(again[i].micros - recorded[i].micros));
    }
    std::sort(errors.begin(), errors.end());
    // Both runs are measured on a machine that may be busy with other work:
    // the median must show the recorded pace (a replay that ignored the
    // times, or kept another pace, is off by seconds); the 1 ms bound is
    // measured by the benchmark bench_recording.
    EXPECT_LT(errors[errors.size() / 2], 50000);
    std::printf("replayed against live arrival: median %.0f us, max %.0f us over %zu datagrams\n",
                errors[errors.size() / 2], errors.back(), errors.size());
    const auto ended = statusLine(player, "replay", "ended");
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->value("fault").toBool());
}

TEST_F(RecordingBridge, ARecordingOfAKilledBridgePlaysToItsCut)
{
    {
        BridgeRun bridge(ZINTOOSC_BINARY, with(simulated, {"--to", "127.0.0.1:" + std::to_string(unusedUdpPort()),
                                                               "--record", path}));
        ::usleep(1500000);
        // SIGKILL: no chance to tidy up.
    }
    const long records = recordsIn(path);
    ASSERT_GT(records, 100);
    // What a kill in the middle of a write would leave.
    ASSERT_EQ(::truncate(path.c_str(), ::off_t(std::filesystem::file_size(path) - 5)), 0);

    UdpReceiver played;
    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--speed", "10", "--to", to(played), "--status"});
    const auto ended = statusLine(player, "replay", "ended");
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->value("fault").toBool());
    EXPECT_NE(ended->value("ended").toString().toStdString().find("is cut off after "), std::string::npos);
    EXPECT_NE(ended->value("ended").toString().toStdString().find("(" + std::to_string(records - 1) + " reports"),
              std::string::npos);
    const auto counts = statusLine(player, "counts", "reports");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->value("reports").toDouble(), double(records - 1));
    EXPECT_NE(player.errorOutput().find("is cut off"), std::string::npos);
}

// The file size limit stands in for a full disk.
TEST_F(RecordingBridge, AFullDiskStopsTheRecordingNotTheBridge)
{
    UdpReceiver live;
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    const rlimit small{30000, 30000};
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BridgeRun bridge(ZINTOOSC_BINARY, with(simulated, {"--to", to(live), "--record", path, "--status"}));
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, SIG_DFL);

    // At start, then once a second.
    const auto started = statusLine(bridge, "recording", "bytes");
    ASSERT_TRUE(started);
    EXPECT_LT(started->value("seconds").toDouble(), 0.5);
    EXPECT_GT(started->value("bytes").toDouble(), 0);
    const auto progress = statusLine(bridge, "recording", "bytes");
    ASSERT_TRUE(progress);
    EXPECT_GT(progress->value("seconds").toDouble(), 0.9);
    EXPECT_GT(progress->value("bytes").toDouble(), started->value("bytes").toDouble());
    const auto stopped = statusLine(bridge, "recording", "stopped");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->value("stopped").toString().toStdString(), "recording into " + path + " stopped: File too large");
    EXPECT_LE(stopped->value("bytes").toDouble(), 30000);
    // The bridge goes on sending.
    listen(live, 100, 100);
    EXPECT_GT(listen(live, 500).size(), 50u);
    EXPECT_NE(bridge.errorOutput().find("ZintoOSC: recording into " + path + " stopped: File too large"),
              std::string::npos);

    RecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path, error)) << error;
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
    }
    EXPECT_TRUE(reader.complete()) << reader.end();
}

} // namespace
