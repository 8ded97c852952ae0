// Whole bridge processes: the program's start-up and exits, the status
// stream as a reader of the pipe sees it, and two bridges for one board.
// ZintoOSC_fakeboard is the program with a stand-in board (fakeboard.cpp).
#include "bridgerun.h"
#include "udpreceiver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string program = ZINTOOSC_BINARY;
const std::string fakeBoard = ZINTOOSC_FAKEBOARD;
// The limit of a wait for what an idle machine shows within a second or two:
// only a bridge that never gets there reaches it.
constexpr auto patience = 30s;
constexpr int patienceMs = 30000;

// A lock directory of the test's own, as the user's runtime directory.
struct RuntimeDirectory
{
    RuntimeDirectory()
    {
        char pattern[] = "/tmp/zinto-runtime-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~RuntimeDirectory() { std::filesystem::remove_all(path); }
    std::vector<std::pair<std::string, std::string>> environment(const std::string &mode = "stream") const
    {
        return {{"XDG_RUNTIME_DIR", path}, {"ZINTO_FAKE_MODE", mode}};
    }
    std::string path;
};

QJsonObject json(const std::string &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    EXPECT_TRUE(document.isObject()) << line;
    EXPECT_TRUE(document.object().value("event").isString()) << line;
    return document.object();
}

// Status lines until one satisfies `until` (returned last) or time is up.
std::vector<QJsonObject> readStatus(BridgeRun &bridge, const std::function<bool(const QJsonObject &)> &until,
                                    std::chrono::milliseconds timeout)
{
    std::vector<QJsonObject> lines;
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        const auto line = bridge.readLine(int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()) + 1);
        if (!line)
            break;
        lines.push_back(json(*line));
        if (until(lines.back()))
            break;
    }
    return lines;
}

std::function<bool(const QJsonObject &)> event(const char *name)
{
    return [name](const QJsonObject &line) { return line.value("event").toString() == name; };
}

std::vector<QJsonObject> withEvent(const std::vector<QJsonObject> &lines, const char *name)
{
    std::vector<QJsonObject> found;
    for (const QJsonObject &line : lines)
        if (line.value("event").toString() == name)
            found.push_back(line);
    return found;
}

struct RunCase
{
    const char *name;
    std::vector<std::string> arguments;
    int exitStatus; // -1: keeps running
    std::string firstLineStart;
    std::string errorStart;
};

void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramRun : public testing::TestWithParam<RunCase>
{
};

TEST_P(ProgramRun, StartsOrEndsAsAsked)
{
    const RunCase &c = GetParam();
    BridgeRun bridge(program, c.arguments);
    const auto status = bridge.exitStatus(c.exitStatus < 0 ? 500 : patienceMs);
    if (c.exitStatus < 0) {
        EXPECT_FALSE(status.has_value()) << "ended with " << status.value_or(0);
    } else {
        EXPECT_EQ(status, c.exitStatus);
    }
    // The resolver's own words differ between machines: only their start is compared.
    const std::string firstLine = bridge.readLine(patienceMs).value_or("(nothing)");
    EXPECT_EQ(firstLine.substr(0, c.firstLineStart.size()), c.firstLineStart) << firstLine;
    const auto start = Clock::now();
    while (bridge.errorOutput().size() < c.errorStart.size() && Clock::now() - start < patience)
        std::this_thread::sleep_for(10ms);
    const std::string errors = bridge.errorOutput();
    EXPECT_EQ(errors.substr(0, c.errorStart.size()), c.errorStart) << errors;
    if (c.exitStatus == 2) {
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramRun,
    testing::Values(
        RunCase{"two_destinations_named", {"--to", "127.0.0.1:9000", "--to", "[::1]:9001"}, -1,
                "Sending OSC messages to 127.0.0.1:9000, [::1]:9001.", ""},
        RunCase{"bundle_destination_marked", {"--bundle-to", "127.0.0.1:9001", "--to", "127.0.0.1:9000"}, -1,
                "Sending OSC messages to 127.0.0.1:9000, 127.0.0.1:9001 (in bundles).", ""},
        RunCase{"bad_destination", {"--to", "studio"}, 2, "(nothing)",
                "ZintoOSC: destination \"studio\": no port (expected HOST:PORT)\n"},
        // An offline destination is told and tried again; the others go on.
        RunCase{"unresolvable_host", {"--to", "no-such-host.invalid:9000", "--to", "127.0.0.1:9000"}, -1,
                "Sending OSC messages to no-such-host.invalid:9000, 127.0.0.1:9000.",
                "ZintoOSC: cannot resolve destination \"no-such-host.invalid:9000\": "},
        RunCase{"repeated_destination", {"--to", "127.0.0.1:9000", "--to", "127.0.0.1:9000"}, -1,
                "Sending OSC messages to 127.0.0.1:9000.",
                "ZintoOSC: destination 127.0.0.1:9000 is given more than once; it gets each message once\n"},
        // hidapi crashes on a path that is no hidraw device.
        RunCase{"board_that_is_no_hidraw_device", {"--board", "/dev/null"}, -1, "Sending OSC messages",
                "ZintoOSC: cannot open /dev/null: not a hidraw device\n"},
        RunCase{"simulated_board_missing_module", {"--simulate", "A0=No Such Module"}, 2, "(nothing)", "ZintoOSC: "},
        RunCase{"unknown_option", {"--port=9000"}, 2, "(nothing)", "ZintoOSC: Unknown option 'port'.\n"}),
    [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

TEST(Boards, ListShowsPathVendorProductAndEnds)
{
    BridgeRun bridge(fakeBoard, {"--list"});
    EXPECT_EQ(bridge.exitStatus(patienceMs), 0);
    EXPECT_EQ(bridge.readLine(500), "/fake/hidraw0  2341:8036  Fake  Leonardo");
}

TEST(Boards, ListShowsTheNameOfABoardThatAnnouncesOne)
{
    RuntimeDirectory runtime;
    const std::string list = runtime.path + "/boards";
    std::ofstream(list) << "/fake/hidraw0 left\n/fake/hidraw1\n";
    BridgeRun bridge(fakeBoard, {"--list"}, {{"ZINTO_FAKE_BOARDS", list}});
    EXPECT_EQ(bridge.exitStatus(patienceMs), 0);
    EXPECT_EQ(bridge.readLine(500), "/fake/hidraw0  2341:8036  Fake  Leonardo  left");
    EXPECT_EQ(bridge.readLine(500), "/fake/hidraw1  2341:8036  Fake  Leonardo");
}

TEST(Boards, BoardOptionReadsThatBoard)
{
    RuntimeDirectory runtime;
    BridgeRun bridge(fakeBoard, {"--status", "--board", "/fake/hidraw7"}, runtime.environment());
    const auto lines = readStatus(bridge, event("board"), patience);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (QJsonObject{{"event", "board"}, {"path", "/fake/hidraw7"}}));
}

TEST(StatusStream, ARunningBridgeTellsItsStateOneObjectALine)
{
    RuntimeDirectory runtime;
    UdpReceiver receiver;
    const std::string destination = "127.0.0.1:" + std::to_string(receiver.port());
    BridgeRun bridge(fakeBoard, {"--status", "--to", destination}, runtime.environment());
    // Collected until a counts line of over 100 reports and ten values lines
    // have come (about 1.1 s on an idle machine).
    const auto start = Clock::now();
    std::size_t valuesLines = 0;
    const auto lines = readStatus(
        bridge,
        [&valuesLines](const QJsonObject &line) {
            valuesLines += line.value("event") == "values";
            return valuesLines >= 10 && line.value("event") == "counts" && line.value("reports").toDouble() > 100;
        },
        patience);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().value("event"), "started");
    EXPECT_EQ(lines.front().value("destinations").toArray(), QJsonArray{QString::fromStdString(destination)});
    EXPECT_EQ(lines.front().value("simulated"), false);
    EXPECT_FALSE(lines.front().value("version").toString().isEmpty());

    const auto boards = withEvent(lines, "board");
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].value("path"), "/fake/hidraw0");

    // Announced once each, though the board repeats its info reports.
    const auto sensors = withEvent(lines, "sensor");
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_EQ(sensors[0], (QJsonObject{{"event", "sensor"}, {"id", 1}, {"name", "A0-Sound"}, {"channels", 1}}));
    EXPECT_EQ(sensors[1], (QJsonObject{{"event", "sensor"}, {"id", 12}, {"name", "I2C-Accel"}, {"channels", 3}}));

    const auto values = withEvent(lines, "values");
    EXPECT_GE(values.size(), 10u);
    EXPECT_LE(double(values.size()), seconds * 30 + 2) << "at most 30 values lines a second";
    for (const QJsonObject &line : values) {
        for (const QJsonValue &sensor : line.value("sensors").toArray()) {
            const int id = sensor.toObject().value("id").toInt();
            EXPECT_TRUE(id == 1 || id == 12) << id;
            EXPECT_EQ(sensor.toObject().value("values").toArray().size(), id == 1 ? 1 : 3);
        }
    }

    const auto counts = withEvent(lines, "counts");
    ASSERT_GE(counts.size(), 1u);
    const QJsonObject last = counts.back();
    EXPECT_GT(last.value("reports").toDouble(), 100);
    EXPECT_GT(last.value("messages").toDouble(), 100);
    for (const char *zero : {"sendErrors", "dropped", "statusDropped"})
        EXPECT_EQ(last.value(zero), 0) << zero;
    EXPECT_EQ(bridge.errorOutput(), "");
}

// The reader stops reading: the pipe fills, the bridge drops status lines
// and counts them, and its OSC output goes on without a pause. When the
// reader reads again it finds whole lines only.
TEST(StatusStream, AReaderThatStopsReadingNeverBlocksTheBridge)
{
    RuntimeDirectory runtime;
    UdpReceiver receiver;
    BridgeRun bridge(fakeBoard, {"--status", "--to", "127.0.0.1:" + std::to_string(receiver.port())},
                         runtime.environment());
    bridge.shrinkOutputPipe();
    ASSERT_TRUE(bridge.readLine(patienceMs).has_value());

    // Not reading the status: once a line waits in the one-page pipe, the
    // bridge finds it full and drops its lines; 500 more OSC datagrams must
    // come all the same.
    const auto start = Clock::now();
    while (bridge.unreadOutput() == 0 && Clock::now() - start < patience)
        receiver.receive(100);
    ASSERT_GT(bridge.unreadOutput(), 0u) << "no status line came";
    long afterFull = 0;
    while (afterFull <= 500 && Clock::now() - start < 2 * patience)
        afterFull += receiver.receive(100).has_value();
    EXPECT_GT(afterFull, 500) << "OSC datagrams once the status pipe was full";

    const auto lines = readStatus(
        bridge, [](const QJsonObject &line) { return line.value("statusDropped").toDouble() > 0; }, patience);
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(lines.back().value("statusDropped").toDouble(), 0);
    EXPECT_FALSE(bridge.exitStatus(0).has_value());
}

TEST(BoardLock, SecondBridgeWaitsForTheFirstAndThenReads)
{
    RuntimeDirectory runtime;
    UdpReceiver receiver;
    const std::vector<std::string> arguments{"--status", "--to", "127.0.0.1:" + std::to_string(receiver.port())};
    auto first = std::make_unique<BridgeRun>(fakeBoard, arguments, runtime.environment());
    ASSERT_EQ(withEvent(readStatus(*first, event("board"), patience), "board").size(), 1u);

    BridgeRun second(fakeBoard, arguments, runtime.environment());
    const auto waiting = readStatus(second, event("waiting"), patience);
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.back(),
              (QJsonObject{{"event", "waiting"}, {"board", "/fake/hidraw0"}, {"pid", double(first->pid())}}));
    EXPECT_TRUE(withEvent(waiting, "board").empty());
    EXPECT_NE(second.errorOutput().find("/fake/hidraw0 is read by another bridge (process "
                                        + std::to_string(first->pid()) + ")"),
              std::string::npos);

    first.reset();
    const auto after = readStatus(second, event("board"), patience);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), (QJsonObject{{"event", "board"}, {"path", "/fake/hidraw0"}}));
}

// The fake boards plugged in, as ZINTO_FAKE_BOARDS lists them; replaced
// whole, as the bridge may list them at any moment.
void plugIn(const std::string &list, const std::string &boards)
{
    std::ofstream(list + ".new") << boards;
    std::filesystem::rename(list + ".new", list);
}

// A second board named like the first is plugged in, read under a suffixed
// name, and unplugged; the first one's stream goes on throughout. Each step
// waits for what it awaits, so that a busy machine takes longer but passes.
TEST(Boards, ABoardPluggedInAndOutMidRunLeavesTheOthersStreamUnbroken)
{
    RuntimeDirectory runtime;
    const std::string list = runtime.path + "/boards";
    plugIn(list, "/fake/hidraw0 left\n");
    UdpReceiver receiver;
    auto environment = runtime.environment();
    environment.emplace_back("ZINTO_FAKE_BOARDS", list);
    BridgeRun bridge(fakeBoard, {"--status", "--to", "127.0.0.1:" + std::to_string(receiver.port())}, environment);

    std::vector<QJsonObject> lines;
    std::map<std::string, std::size_t> arrivals;
    const std::string first = "/zinto/left/A0-Sound";
    const std::string second = "/zinto/left-2/A0-Sound";
    // Reads until done() holds and the first board has sent 200 more
    // messages, or patience runs out.
    const auto run = [&](const std::function<bool()> &done) {
        const std::size_t before = arrivals[first];
        const auto end = Clock::now() + patience;
        while (Clock::now() < end && !(done() && arrivals[first] >= before + 200)) {
            // The datagrams waiting, then the status lines of 2 ms.
            while (const auto datagram = receiver.receive(0))
                if (const auto message = parseOsc(*datagram))
                    ++arrivals[message->address];
            while (const auto line = bridge.readLine(2))
                lines.push_back(json(*line));
        }
        return arrivals[first] >= before + 200;
    };
    const auto counted = [&lines](std::size_t boards) {
        const auto counts = withEvent(lines, "counts");
        return !counts.empty() && std::size_t(counts.back().value("boards").toArray().size()) == boards;
    };
    EXPECT_TRUE(run([&] { return counted(1); })) << "the first board's stream before the plug";
    plugIn(list, "/fake/hidraw0 left\n/fake/hidraw1 left\n");
    EXPECT_TRUE(run([&] { return arrivals[second] > 0 && counted(2); })) << "while the second board is read";
    plugIn(list, "/fake/hidraw0 left\n");
    const auto removed = [&lines] {
        const auto boards = withEvent(lines, "board");
        return std::any_of(boards.begin(), boards.end(),
                           [](const QJsonObject &line) { return line.value("change") == "removed"; });
    };
    EXPECT_TRUE(run([&] { return removed() && counted(1); })) << "after the second board is unplugged";

    std::vector<QJsonObject> boards = withEvent(lines, "board");
    const std::vector<QJsonObject> expected{
        {{"event", "board"}, {"path", "/fake/hidraw0"}},
        {{"event", "board"}, {"path", "/fake/hidraw0"}, {"name", "left"}, {"change", "named"}},
        {{"event", "board"}, {"path", "/fake/hidraw1"}},
        {{"event", "board"}, {"path", "/fake/hidraw1"}, {"name", "left-2"}, {"change", "named"}, {"announced", "left"}},
        {{"event", "board"}, {"path", "/fake/hidraw1"}, {"name", "left-2"}, {"change", "removed"}}};
    EXPECT_EQ(boards, expected);
    // The suffix told. Unplugged, the board's reader ends as the list no
    // longer has it, unless its read fails first: then it is told lost,
    // and its failing read as an error.
    const std::size_t lost = withEvent(lines, "lost").size();
    EXPECT_LE(lost, 1u);
    const auto errors = withEvent(lines, "error");
    ASSERT_EQ(errors.size(), 1 + lost);
    EXPECT_EQ(errors[0].value("message"), "the board at /fake/hidraw1 announces the name \"left\", which another "
                                          "board has: its addresses use \"left-2\"");
    if (lost) {
        EXPECT_EQ(errors[1].value("message").toString().indexOf("cannot read /fake/hidraw1"), 0);
    }
    const auto sensors = withEvent(lines, "sensor");
    ASSERT_FALSE(sensors.empty());
    EXPECT_EQ(sensors.back().value("board"), "left-2");

    for (const auto &entry : arrivals)
        EXPECT_EQ(entry.first.rfind("/zinto/left", 0), 0u) << "unexpected address " << entry.first;

    // Counted per board; after the removal, the one left.
    const auto counts = withEvent(lines, "counts");
    ASSERT_FALSE(counts.empty());
    const QJsonArray perBoard = counts.back().value("boards").toArray();
    ASSERT_EQ(perBoard.size(), 1);
    EXPECT_EQ(perBoard[0].toObject().value("name"), "left");
    // Its messages per sensor are its own: A0 only, fewer than both boards'.
    const QJsonArray own = perBoard[0].toObject().value("sensors").toArray();
    const QJsonArray all = counts.back().value("sensors").toArray();
    ASSERT_EQ(own.size(), 16);
    EXPECT_GT(own[0].toDouble(), 0);
    EXPECT_LT(own[0].toDouble(), all[0].toDouble());
    EXPECT_EQ(own[1].toDouble(), 0);
}

TEST(Failures, ABoardThatCannotBeReadIsToldInTheStatusAndOnStandardError)
{
    RuntimeDirectory runtime;
    BridgeRun bridge(fakeBoard, {"--status"}, runtime.environment("fail"));
    const auto lines = readStatus(bridge, event("error"), patience);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().value("message"), "cannot read /fake/hidraw0: Input/output error");
    const auto start = Clock::now();
    while (bridge.errorOutput().find('\n') == std::string::npos && Clock::now() - start < patience)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(bridge.errorOutput(), "ZintoOSC: cannot read /fake/hidraw0: Input/output error\n");
    EXPECT_FALSE(bridge.exitStatus(0).has_value());
}

} // namespace
