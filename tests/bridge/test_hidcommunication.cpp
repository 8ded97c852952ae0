#include "boardlock.h"
#include "hidcommunication.h"
#include "localbridge.h"
#include "pipelinethread.h"
#include "queuedreceiver.h"
#include "recordingsink.h"
#include "scripteddevice.h"
#include "udpreceiver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

using Step = ScriptedDevice::Step;
using namespace std::chrono_literals;

// Drives the real reader loop over a scripted device into a bridge that
// sends to a local receiver and records what its sinks get.
struct LoopRun
{
    explicit LoopRun(std::vector<Step> script, std::string lockDirectory = {})
        : LoopRun(std::make_unique<ScriptedDevice>(std::move(script)), std::move(lockDirectory))
    {
    }

    LoopRun(std::unique_ptr<ScriptedDevice> scripted, std::string lockDirectory)
    {
        device = scripted.get();
        local.bridge.addSink(&sink);
        reader = std::make_unique<HIDCommunication>(&board, std::move(scripted), std::move(lockDirectory));
        device->onEnd = [this] { reader->stop(); };
    }

    std::optional<std::vector<OscMessage>> run()
    {
        PipelineThread pipeline(local.bridge);
        reader->run();
        pipeline.finish();
        local.sendEnd();
        return receiver.receiveUntil(endMarker);
    }

    long opensSucceeded() const { return std::count(device->log.begin(), device->log.end(), "open ok"); }

    UdpReceiver receiver;
    LocalBridge local{receiver.port()};
    RecordingSink sink;
    QueuedReceiver board{local.bridge.dispatcher(), 0};
    ScriptedDevice *device = nullptr;
    std::unique_ptr<HIDCommunication> reader;
};

// Sensor 1's value in record 0; the other nine records belong to sensor 2,
// which is never announced, so each report yields one message.
Report sensor1Value(float v)
{
    return valueReport({{1, 0, v}, {2, 0, 99}});
}

TEST(ReaderLoop, UnplugAndReplugResumesWithTheNamesAnnouncedBefore)
{
    Report kind2 = sensor1Value(3);
    kind2[1] = 2;
    LoopRun loop({
        Step::openFails(),
        Step::openSucceeds(),
        Step::read(infoReport(1, "Sound", "f")),
        Step::read(sensor1Value(1)),
        Step::emptyRead(),
        Step::read(Report(61, 3)),
        Step::read(kind2),
        Step::failedRead(), // unplugged
        Step::openFails(),
        Step::openFails(),
        Step::openSucceeds(),
        Step::read(sensor1Value(2)),
    });

    const auto messages = loop.run();

    EXPECT_EQ(loop.device->log, (std::vector<std::string>{"open failed", "open ok", "read 62", "read 62", "read 0",
                                                          "read 61", "read 62", "read -1", "close", "open failed",
                                                          "open failed", "open ok", "read 62"}));
    // Opened once more after the replug.
    EXPECT_EQ(loop.opensSucceeded(), 2);
    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(*messages, (std::vector<OscMessage>{{"/zinto/A0-Sound", {1}}, {"/zinto/A0-Sound", {2}}}));
    EXPECT_EQ(loop.sink.changes(),
              (std::vector<std::string>{"board /scripted", "sensor A0-Sound 1", "error cannot read /scripted: gone",
                                        "lost /scripted", "board /scripted"}));
    const Counts counts = loop.local.bridge.counts();
    EXPECT_EQ(counts.reports, 5);
    EXPECT_EQ(counts.dropped, 2); // the 61-byte read and the kind 2 report
    EXPECT_EQ(counts.messages, 2);
    // Reads wait for a report rather than polling.
    EXPECT_GT(loop.device->shortestTimeoutMs, 0);
}

TEST(ReaderLoop, ValueReportHandsOverAllRecordsInOrder)
{
    LoopRun loop({
        Step::openSucceeds(),
        Step::read(infoReport(1, "Accel", "fff")),
        Step::read(infoReport(2, "Sound", "f")),
        Step::read(valueReport(
            {{1, 0, 1}, {1, 1, 2}, {2, 0, 7}, {1, 2, 3}, {0, 0, 5}, {17, 0, 5}, {1, 2, 4}, {2, 0, 8}})),
    });

    const auto messages = loop.run();

    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(*messages, (std::vector<OscMessage>{{"/zinto/A1-Sound", {7}},
                                                  {"/zinto/A0-Accel", {1, 2, 3}},
                                                  {"/zinto/A0-Accel", {1, 2, 4}},
                                                  {"/zinto/A1-Sound", {8}},
                                                  {"/zinto/A1-Sound", {8}},
                                                  {"/zinto/A1-Sound", {8}}}));
}

TEST(ReaderLoop, InfoReportThatChangesNothingIsNotAnnouncedAgain)
{
    LoopRun loop({
        Step::openSucceeds(),
        Step::read(infoReport(1, "Sound", "f")),
        Step::read(infoReport(1, "Sound", "f")),
        Step::read(infoReport(1, "Sound", "ff")),
        Step::read(infoReport(1, "Light", "ff")),
    });
    loop.run();
    EXPECT_EQ(loop.sink.changes(), (std::vector<std::string>{"board /scripted", "sensor A0-Sound 1",
                                                             "sensor A0-Sound 2", "sensor A0-Light 2"}));
}

TEST(Recovery, BackoffStartsAtOnceAndDoublesUpTo100ms)
{
    const long expected[] = {0, 0, 1, 2, 4, 8, 16, 32, 64, 100, 100};
    for (int failures = 0; failures <= 10; ++failures)
        EXPECT_EQ(HIDCommunication::backoff(failures).count(), expected[failures]) << failures << " failures";
    EXPECT_EQ(HIDCommunication::backoff(1000).count(), 100);
}

TEST(Recovery, NoBoardBacksOffSilently)
{
    LoopRun loop(std::vector<Step>(10, Step::openFails()));

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto messages = loop.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // No board is no failure: nothing reaches the sinks.
    EXPECT_TRUE(loop.sink.events().empty());
    // The eleventh open finds the script used up and ends the run.
    const auto &times = loop.device->openTimes;
    ASSERT_EQ(times.size(), 11u);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], HIDCommunication::backoff(int(i))) << "between open " << i << " and " << i + 1;
    EXPECT_GE(times[9] - times[8], 100ms);
    ASSERT_TRUE(messages.has_value());
    EXPECT_TRUE(messages->empty());
}

// A dropout: the board is gone for one failed open, then back. Reading
// resumes after about the dropout, not after a fixed 100 ms: the loop's own
// pauses are checked here, what a dropout costs in time is bench_dropout's
// figure.
TEST(Recovery, ShortDropoutCostsAboutTheDropout)
{
    LoopRun loop({
        Step::openSucceeds(),
        Step::read(infoReport(1, "Sound", "f")),
        Step::read(sensor1Value(1)),
        Step::failedRead(),
        Step::openFails(),
        Step::openSucceeds(),
        Step::read(sensor1Value(2)),
    });
    const auto messages = loop.run();

    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(messages->size(), 2u);
    const auto &reads = loop.device->readTimes;
    ASSERT_EQ(reads.size(), 4u);
    // Two tries (at once, then after 1 ms); far below the old 100 ms pause.
    EXPECT_EQ(loop.device->openTimes.size(), 3u);
    EXPECT_LE(HIDCommunication::backoff(1) + HIDCommunication::backoff(2), 1ms);
}

// A board that opens but fails every read: reopened at once, then less and
// less often, told once.
TEST(Recovery, BoardThatFailsForeverIsTriedAFewTimesASecondAndToldOnce)
{
    class BrokenBoard : public HidDevice
    {
    public:
        bool open() override
        {
            ++opens;
            return true;
        }
        int read(unsigned char *, std::size_t, int) override { return -1; }
        void close() override {}
        std::string path() const override { return "/broken"; }
        std::string error() const override { return "I/O error"; }
        std::atomic<int> opens{0};
    };
    auto device = std::make_unique<BrokenBoard>();
    BrokenBoard *broken = device.get();
    RecordingSink sink;
    ZintoOSC bridge({&sink});
    QueuedReceiver receiver(bridge.dispatcher(), 0);
    HIDCommunication reader(&receiver, std::move(device));

    PipelineThread pipeline(bridge);
    std::thread loop([&reader] { reader.run(); });
    std::this_thread::sleep_for(1s);
    reader.stop();
    loop.join();
    pipeline.finish();

    // Nine tries while backing off (about 130 ms), then ten a second.
    EXPECT_GE(broken->opens.load(), 9);
    EXPECT_LE(broken->opens.load(), 25);
    // Never announced, since no read worked; the failure once.
    EXPECT_EQ(sink.events(), (std::vector<std::string>{"error cannot read /broken: I/O error"}));
}

// A scratch lock directory, removed at the end.
struct LockDirectory
{
    LockDirectory()
    {
        char pattern[] = "/tmp/zinto-lock-test-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~LockDirectory() { std::filesystem::remove_all(path); }
    std::string path;
};

// The other holder lets go of the board after the second open.
class BoardFreedOnSecondOpen : public ScriptedDevice
{
public:
    BoardFreedOnSecondOpen(std::vector<Step> script, BoardLock &other)
        : ScriptedDevice(std::move(script)), other(other)
    {
    }
    bool open() override
    {
        const bool opened = ScriptedDevice::open();
        if (openTimes.size() == 2)
            other.release();
        return opened;
    }

private:
    BoardLock &other;
};

TEST(BoardLocking, SecondReaderWaitsUntilTheBoardIsFree)
{
    LockDirectory directory;
    BoardLock other;
    long holder = 0;
    std::string error;
    ASSERT_EQ(other.take(directory.path, "/scripted", holder, error), BoardLock::Result::Taken) << error;
    EXPECT_EQ(BoardLock::holder(directory.path, "/scripted"), long(::getpid()));
    EXPECT_EQ(BoardLock::holder(directory.path, "/another"), 0);

    BoardLock second;
    EXPECT_EQ(second.take(directory.path, "/scripted", holder, error), BoardLock::Result::HeldByOther);
    EXPECT_EQ(holder, long(::getpid()));

    LoopRun loop(std::make_unique<BoardFreedOnSecondOpen>(
                     std::vector<Step>{
                         Step::openSucceeds(), // taken: closed unread
                         Step::openSucceeds(), // free now
                         Step::read(infoReport(1, "Sound", "f")),
                         Step::read(sensor1Value(5)),
                     },
                     other),
                 directory.path);
    const auto messages = loop.run();

    EXPECT_EQ(loop.device->log, (std::vector<std::string>{"open ok", "close", "open ok", "read 62", "read 62"}));
    EXPECT_EQ(loop.sink.changes(), (std::vector<std::string>{"waiting /scripted " + std::to_string(::getpid()),
                                                             "board /scripted", "sensor A0-Sound 1"}));
    ASSERT_TRUE(messages.has_value());
    EXPECT_EQ(messages->size(), 1u);
    // Held by the reader as long as it has the board.
    EXPECT_EQ(BoardLock::holder(directory.path, "/scripted"), long(::getpid()));
    loop.reader.reset();
    EXPECT_EQ(BoardLock::holder(directory.path, "/scripted"), 0);
}

TEST(BoardLocking, LockDirectoryThatCannotBeMadeIsToldAndTheBoardReadAnyway)
{
    LoopRun loop({Step::openSucceeds(), Step::read(infoReport(1, "Sound", "f"))}, "/proc/no/such/dir");
    loop.run();
    const auto changes = loop.sink.changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].rfind("error cannot create the lock directory /proc/no/such/dir", 0), 0u) << changes[0];
    EXPECT_EQ(changes[1], "board /scripted");
}

} // namespace
