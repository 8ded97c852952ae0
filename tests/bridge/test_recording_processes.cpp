// The bridge program recording and playing: a simulated board recorded
// while it sends, then played to a second listener, and so two boards; a
// board removed in a recording; boards of the stand-in for hidapi plugged
// in and out while recorded; a recording left by a
// killed bridge; a recording stopped by a full disk while the bridge goes on;
// closed standard descriptors; files the bridge must not record over; a
// short recording looped fast; recordings no bridge writes, played by the
// bridge and exported by zinto csv.
#include "bridgerun.h"
#include "recordingfolder.h"
#include "recordingformat.h"
#include "recordingreader.h"
#include "recordingwriter.h"
#include "reports.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

std::string contentOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Entry
{
    std::uint64_t micros;
    Report bytes;
};

const std::string recordingHeader = R"({"format":"zinto-recording"})";

// A recording laid out byte by byte, with right check sums, so that it may
// hold what no bridge writes: any format version, header, length or time.
void writeRecording(const std::string &path, const std::vector<Entry> &entries,
                    const std::string &header = recordingHeader, std::uint16_t version = 1)
{
    std::vector<unsigned char> bytes(recording::magic, recording::magic + sizeof recording::magic);
    const auto checked = [&bytes](std::vector<unsigned char> part) {
        part.resize(part.size() + 4);
        recording::putU32(&part[part.size() - 4], recording::crc32(part.data(), part.size() - 4));
        bytes.insert(bytes.end(), part.begin(), part.end());
    };
    std::vector<unsigned char> start(6);
    recording::putU16(&start[0], version);
    recording::putU32(&start[2], std::uint32_t(header.size()));
    start.insert(start.end(), header.begin(), header.end());
    checked(start);
    for (const Entry &e : entries) {
        std::vector<unsigned char> record(10);
        recording::putU64(&record[0], e.micros);
        recording::putU16(&record[8], std::uint16_t(e.bytes.size()));
        record.insert(record.end(), e.bytes.begin(), e.bytes.end());
        checked(record);
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                                    std::streamsize(bytes.size()));
}

// The program run through the shell, so that its standard streams can be
// redirected (shellRedirect, as in "2>&-").
BridgeRun runRedirected(const std::string &program, std::vector<std::string> arguments, const std::string &shellRedirect)
{
    arguments.insert(arguments.begin(), {"-c", "exec \"$0\" \"$@\" " + shellRedirect, program});
    return BridgeRun("/bin/sh", arguments);
}

// Reads the recording at path to its end, which must be whole: a recording
// cut mid-report is what a killed or failing writer leaves. records, when
// given, receives how many it holds.
void readWholeRecording(const std::string &path, int *records = nullptr)
{
    RecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path, error)) << error;
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
    }
    EXPECT_TRUE(reader.complete()) << reader.end();
    if (records)
        *records = int(reader.records());
}

const Report soundInfo = infoReport(1, "Sound", "f");
const Report soundValue = valueReport({{1, 0, 512}, {0, 0, 0}});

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
    // One board: a recording of version 1, which bridges of one board play.
    EXPECT_EQ(contentOf(path)[8], 1);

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

// Each address's values in the order they arrived.
std::map<std::string, std::vector<std::vector<float>>> byAddress(const std::vector<Arrival> &arrivals)
{
    std::map<std::string, std::vector<std::vector<float>>> values;
    for (const Arrival &arrival : arrivals) {
        const auto message = parseOsc(arrival.datagram);
        if (message)
            values[message->address].push_back(message->floats);
    }
    return values;
}

// Two simulated boards recorded while they send, then played to a second
// listener: every address comes back with its board's name and the values
// it had, in order.
TEST_F(RecordingBridge, SeveralBoardsPlayBackEachAsItsOwnBoard)
{
    UdpReceiver live, played;
    std::vector<Arrival> recorded;
    {
        BridgeRun bridge(ZINTOOSC_BINARY, {"--simulate", "left/A0=Sound Sensor", "right/A1=Light Sensor",
                                           "right/D2=Button", "--rate", "200", "--to", to(live), "--record", path});
        recorded = listen(live, 2000);
    }
    ASSERT_EQ(contentOf(path)[8], 2);
    const auto live_ = byAddress(recorded);
    ASSERT_EQ(live_.size(), 3u);
    for (const char *address : {"/zinto/left/A0-Sound", "/zinto/right/A1-Light", "/zinto/right/D2-Button"})
        ASSERT_GT(live_.count(address) ? live_.at(address).size() : 0u, 200u) << address;
    // Two boards with different values, or the test could not tell them apart.
    ASSERT_NE(live_.at("/zinto/left/A0-Sound"), live_.at("/zinto/right/A1-Light"));

    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--to", to(played), "--status"});
    const auto again = byAddress(listen(played, 10000));
    ASSERT_EQ(again.size(), live_.size());
    for (const auto &[address, values] : live_) {
        // The recording may hold a report or two more than was sent before the kill.
        ASSERT_GE(again.at(address).size(), values.size()) << address;
        EXPECT_TRUE(std::equal(values.begin(), values.end(), again.at(address).begin())) << address;
    }
    const auto ended = statusLine(player, "replay", "ended");
    ASSERT_TRUE(ended);
    EXPECT_FALSE(ended->value("fault").toBool());
    EXPECT_NE(player.errorOutput().find("records, byte "), std::string::npos);
}

// A board removed while it was recorded is removed when played, and the
// other board's values go on; a number given again is a new board.
TEST_F(RecordingBridge, ABoardRemovedInTheRecordingIsRemovedInTheReplay)
{
    using recording::RecordKind;
    RecordingWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, recordingHeader, error, recording::boardsVersion)) << error;
    const auto append = [&](std::uint64_t micros, RecordKind kind, int board, const Report &bytes) {
        ASSERT_TRUE(writer.append(micros, kind, board, bytes.data(), bytes.size(), error)) << error;
    };
    append(0, RecordKind::Opened, 0, Report{'/', 'a'});
    append(0, RecordKind::Report, 0, boardNameReport("left"));
    append(0, RecordKind::Report, 0, soundInfo);
    append(0, RecordKind::Opened, 1, Report{'/', 'b'});
    append(0, RecordKind::Report, 1, boardNameReport("right"));
    append(0, RecordKind::Report, 1, soundInfo);
    for (int i = 1; i <= 40; ++i) {
        const std::uint64_t at = std::uint64_t(i) * 10000;
        append(at, RecordKind::Report, 0, valueReport({{1, 0, float(i)}, {0, 0, 0}}));
        if (i < 20)
            append(at, RecordKind::Report, 1, valueReport({{1, 0, float(-i)}, {0, 0, 0}}));
        if (i == 20)
            append(at, RecordKind::Removed, 1, {});
    }
    writer.close();

    UdpReceiver played;
    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--to", to(played), "--status"});
    const auto first = statusLine(player, "board", "change");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value("name").toString(), "left");
    const auto second = statusLine(player, "board", "change");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->value("name").toString(), "right");
    const auto gone = statusLine(player, "board", "change");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->value("change").toString(), "removed");
    EXPECT_EQ(gone->value("name").toString(), "right");
    EXPECT_EQ(gone->value("path").toString(), "recording");

    const auto values = byAddress(listen(played, 5000));
    std::vector<std::vector<float>> left, right;
    for (int i = 1; i <= 40; ++i)
        left.push_back({float(i)});
    for (int i = 1; i < 20; ++i)
        right.push_back({float(-i)});
    EXPECT_EQ(values.at("/zinto/left/A0-Sound"), left);
    EXPECT_EQ(values.at("/zinto/right/A0-Sound"), right);
}

// Boards through the stand-in for hidapi, one plugged in and out while the
// bridge records every board found: the file holds each board's reports
// under its own number from its path on, and the removal, and plays so.
TEST_F(RecordingBridge, EveryBoardFoundIsRecordedWithItsComingAndGoing)
{
    const std::string list = dir + "/boards";
    const auto plugIn = [&list](const std::string &boards) {
        std::ofstream(list + ".new") << boards;
        std::filesystem::rename(list + ".new", list);
    };
    plugIn("/fake/hidraw0 left\n");
    {
        BridgeRun bridge(ZINTOOSC_FAKEBOARD,
                         {"--to", "127.0.0.1:" + std::to_string(unusedUdpPort()), "--record", path},
                         {{"XDG_RUNTIME_DIR", dir}, {"ZINTO_FAKE_BOARDS", list}});
        ::usleep(1000000);
        plugIn("/fake/hidraw0 left\n/fake/hidraw1 left\n");
        ::usleep(1500000);
        plugIn("/fake/hidraw0 left\n");
        ::usleep(1500000);
    }
    ASSERT_EQ(contentOf(path)[8], 2);
    RecordingReader reader;
    std::string error;
    ASSERT_TRUE(reader.open(path, error)) << error;
    std::map<int, std::string> opened;
    std::map<int, long> reports;
    std::vector<int> removed;
    RecordingReader::Record record;
    while (reader.next(record) == RecordingReader::Result::Record) {
        switch (record.kind) {
        case recording::RecordKind::Opened:
            EXPECT_FALSE(opened.count(record.board)) << "opened twice: " << record.board;
            opened[record.board] = std::string(record.bytes.begin(), record.bytes.end());
            break;
        case recording::RecordKind::Report:
            EXPECT_TRUE(opened.count(record.board)) << "a report before its board opened";
            ++reports[record.board];
            break;
        case recording::RecordKind::Removed:
            removed.push_back(record.board);
            break;
        }
    }
    EXPECT_EQ(opened, (std::map<int, std::string>{{0, "/fake/hidraw0"}, {1, "/fake/hidraw1"}}));
    EXPECT_EQ(removed, std::vector<int>{1});
    // The stand-in sends a report a millisecond.
    EXPECT_GT(reports[0], 2000);
    EXPECT_GT(reports[1], 500);

    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--speed", "4", "--to",
                                       "127.0.0.1:" + std::to_string(unusedUdpPort()), "--status"});
    std::vector<std::pair<QString, QString>> changes;
    while (changes.size() < 3) {
        const auto line = statusLine(player, "board", "change");
        ASSERT_TRUE(line) << changes.size() << " changes";
        changes.emplace_back(line->value("change").toString(), line->value("name").toString());
    }
    EXPECT_EQ(changes, (std::vector<std::pair<QString, QString>>{
                           {"named", "left"}, {"named", "left-2"}, {"removed", "left-2"}}));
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
    // The bridge ignores SIGXFSZ itself: left at its default, it would end
    // the bridge at the limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    BridgeRun bridge(ZINTOOSC_BINARY, with(simulated, {"--to", to(live), "--record", path, "--status"}));
    ::setrlimit(RLIMIT_FSIZE, &unlimited);

    // At start, then once a second.
    const auto started = statusLine(bridge, "recording", "bytes");
    ASSERT_TRUE(started);
    EXPECT_GT(started->value("bytes").toDouble(), 0);
    const auto progress = statusLine(bridge, "recording", "bytes");
    ASSERT_TRUE(progress);
    // The line at start comes before the first of the once-a-second lines,
    // however long a busy machine took to write it.
    EXPECT_LT(started->value("seconds").toDouble(), progress->value("seconds").toDouble());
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

    ASSERT_NO_FATAL_FAILURE(readWholeRecording(path));
}

struct ClosedStream
{
    const char *redirect;
    std::vector<std::string> arguments; // what makes the bridge write to that stream
};

void PrintTo(const ClosedStream &c, std::ostream *os)
{
    *os << c.redirect;
}

class ClosedStandardStream : public RecordingBridge, public testing::WithParamInterface<ClosedStream>
{
};

// Started with standard output or error closed, the bridge's own lines go
// nowhere: never into the recording (which would then read as damaged),
// never to the receiver as a datagram.
TEST_P(ClosedStandardStream, NeitherTheRecordingNorTheReceiverGetsTheBridgesLines)
{
    UdpReceiver live;
    std::vector<std::string> arguments = with(simulated, {"--to", to(live), "--record", path});
    for (std::string argument : GetParam().arguments)
        arguments.push_back(argument == "@to" ? to(live) : argument);
    std::vector<Arrival> arrivals;
    {
        BridgeRun bridge = runRedirected(ZINTOOSC_BINARY, arguments, GetParam().redirect);
        // The first one (a slow start in the sanitizer build), then a while.
        const auto first = live.receive(10000);
        ASSERT_TRUE(first);
        arrivals = listen(live, 1500);
        arrivals.push_back({*first, 0});
    }
    ASSERT_GT(arrivals.size(), 100u);
    for (const Arrival &arrival : arrivals) {
        const auto message = parseOsc(arrival.datagram);
        ASSERT_TRUE(message && message->address.rfind("/zinto/", 0) == 0)
            << std::string(arrival.datagram.begin(), arrival.datagram.end());
    }
    int records = 0;
    ASSERT_NO_FATAL_FAILURE(readWholeRecording(path, &records));
    EXPECT_GT(records, 100);
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStandardStream,
                         testing::Values(ClosedStream{"2>&-", {"--to", "@to"}}, // a repeat, told on standard error
                                         ClosedStream{">&-", {"--status"}}));

struct OwnFile
{
    const char *name;
    const char *option;    // of the file the recording would replace
    const char *content;
    bool otherName;        // the recording named by a hard link rather than the same path
    std::vector<std::string> more;
};

void PrintTo(const OwnFile &c, std::ostream *os)
{
    *os << c.name;
}

class RecordOverOwnFile : public RecordingBridge, public testing::WithParamInterface<OwnFile>
{
};

// The file named by --record is one the bridge reads: refused at start as
// recording over the played recording is, whatever name it goes by, and
// left as it was.
TEST_P(RecordOverOwnFile, IsRefusedAndLeftAlone)
{
    const OwnFile &c = GetParam();
    const std::string file = dir + "/own";
    if (std::string(c.option) == "--replay")
        writeRecording(file, {{0, soundInfo}, {1000, soundValue}});
    else
        std::ofstream(file) << c.content;
    const std::string before = contentOf(file);
    std::string recorded = file;
    if (c.otherName) {
        recorded = dir + "/link";
        ASSERT_EQ(::link(file.c_str(), recorded.c_str()), 0);
    }
    std::vector<std::string> arguments = with(c.more, {c.option, file, "--record", recorded,
                                                       "--to", "127.0.0.1:" + std::to_string(unusedUdpPort())});
    BridgeRun bridge(ZINTOOSC_BINARY, arguments);
    EXPECT_EQ(bridge.exitStatus(5000), 2);
    EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: cannot record into " + recorded + ": it is the file of " + c.option + "\n");
    EXPECT_EQ(contentOf(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecordOverOwnFile,
    testing::Values(OwnFile{"setup", "--setup", R"({"format":"zinto-setup","version":1,"connectors":{"A0":"Sound Sensor"}})",
                            false, {}},
                    OwnFile{"config", "--config", "{}", false, {"--simulate", "A0=Sound Sensor"}},
                    OwnFile{"replay_by_another_name", "--replay", "", true, {}}),
    [](const testing::TestParamInfo<OwnFile> &info) { return std::string(info.param.name); });

// A recording of two reports looped at the fastest speed runs no faster
// than the board could send: a report a millisecond at most.
TEST_F(RecordingBridge, AShortRecordingLoopsNoFasterThanTheBoard)
{
    writeRecording(path, {{0, soundInfo}, {0, soundValue}});
    UdpReceiver played;
    BridgeRun player(ZINTOOSC_BINARY, {"--replay", path, "--loop", "--speed", "100", "--to", to(played)});
    ASSERT_TRUE(played.receive(3000));
    const Clock::time_point start = Clock::now();
    long datagrams = 0;
    while (Clock::now() - start < std::chrono::seconds(1))
        datagrams += played.receive(100).has_value();
    // One value report of two a millisecond: 500 a second; it was 50,000.
    EXPECT_LE(datagrams, 550);
    EXPECT_GT(datagrams, 100) << "the loop stopped";
}

struct BadRecording
{
    const char *name;
    std::vector<Entry> entries;
    std::string header;
    std::uint16_t version;
    bool refused;     // at start; otherwise played (exported) up to the damage
    std::string told; // after the file's name
};

void PrintTo(const BadRecording &c, std::ostream *os)
{
    *os << c.name;
}

class BadRecordingFile : public RecordingBridge, public testing::WithParamInterface<BadRecording>
{
};

constexpr std::uint64_t week = 7ull * 24 * 3600 * 1000000;

// Files no bridge writes, with check sums that hold: the bridge refuses
// them at start or plays them up to where they go wrong and says so, as
// zinto csv does.
TEST_P(BadRecordingFile, IsRefusedOrPlayedUpToTheDamage)
{
    const BadRecording &c = GetParam();
    writeRecording(path, c.entries, c.header, c.version);
    {
        UdpReceiver played;
        BridgeRun bridge(ZINTOOSC_BINARY, {"--replay", path, "--status", "--to", to(played)});
        if (c.refused) {
            EXPECT_EQ(bridge.exitStatus(5000), 2);
            EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: " + path + c.told + "\n");
        } else {
            const auto ended = statusLine(bridge, "replay", "ended");
            ASSERT_TRUE(ended) << "no end told";
            EXPECT_TRUE(ended->value("fault").toBool());
            EXPECT_EQ(ended->value("ended").toString().toStdString(), "recording " + path + c.told);
        }
    }
    BridgeRun csv(ZINTO_COMMAND, {"csv", path});
    EXPECT_EQ(csv.exitStatus(5000), c.refused ? 1 : 0);
    EXPECT_EQ(csv.errorOutput(), (c.refused ? "zinto: " : "zinto: recording ") + path + c.told + "\n");
}

const std::string damagedAfterTwo = " is damaged after 0.001 s (2 reports, byte 198): only the part before it is used";

INSTANTIATE_TEST_SUITE_P(
    Files, BadRecordingFile,
    testing::Values(
        BadRecording{"empty_record", {{0, soundInfo}, {1000, soundValue}, {2000, {}}}, recordingHeader, 1, false,
                     damagedAfterTwo},
        BadRecording{"leap_of_2_63_us", {{0, soundInfo}, {1000, soundValue}, {1ull << 63, soundValue}},
                     recordingHeader, 1, false, damagedAfterTwo},
        BadRecording{"leap_of_115_days", {{0, soundInfo}, {1000, soundValue}, {10000000000000, soundValue}},
                     recordingHeader, 1, false, damagedAfterTwo},
        BadRecording{"first_after_a_week", {{week + 1, soundInfo}}, recordingHeader, 1, false,
                     " is damaged after 0.000 s (0 reports, byte 46): only the part before it is used"},
        BadRecording{"format_0", {{0, soundInfo}}, recordingHeader, 0, true, " is not a recording (format 0 does not exist)"},
        BadRecording{"header_of_no_recording", {{0, soundInfo}}, "[1,2]", 1, true,
                     " is not a recording (its header is not a recording's header)"}),
    [](const testing::TestParamInfo<BadRecording> &info) { return std::string(info.param.name); });

// A full disk under zinto csv's output is an error, not a silent success.
TEST_F(RecordingBridge, CsvIntoAFullDiskFails)
{
    writeRecording(path, {{0, soundInfo}, {1000, soundValue}});
    BridgeRun csv = runRedirected(ZINTO_COMMAND, {"csv", path}, ">/dev/full");
    EXPECT_EQ(csv.exitStatus(5000), 1);
    EXPECT_EQ(csv.errorOutput(), "zinto: Cannot write the CSV: No space left on device.\n");
}

} // namespace
